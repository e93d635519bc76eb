#pragma once
// The loudness tool's state: ten times a second it reads the statistics of
// the engine the audio service currently plays and appends the master's
// momentary and short-term loudness to the histories, but only while the
// engine holds this window's program and the wave lab is not on hold. The
// loudness is always the engine's master meter, whatever strip the scope
// tap records. Reset restarts the engine's own statistics (whichever
// window holds the engine) and empties the histories at once.
//
// Main thread only; the histories live as long as the model (the tool's
// view).

#include <QObject>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class AudioPort;
class LabSignal;

class LoudnessHistoryModel final : public QObject {
  Q_OBJECT

 public:
  // Reads the statistics of `audio`'s engine; starts polling on `scheduler`
  // at once.
  LoudnessHistoryModel(LabSignal& signal, AudioPort& audio, Scheduler& scheduler, QObject* parent = nullptr);
  ~LoudnessHistoryModel() override;

  const core::LoudnessHistory& history() const { return history_; }
  // The statistics last read; the empty record before the first read.
  const tonvel_bridge::EngineStatistics& latest() const { return latest_; }
  // Whether the engine plays this window's program (read anew each time:
  // the audio service does not announce a change of its owner).
  bool in_engine() const;

  // One timer event: records when this window owns the engine and the
  // signal is not held; announces polled() in any case.
  void poll();
  void reset();

 signals:
  // After every timer event, recorded or not, so that views can follow a
  // change of the engine's owner.
  void polled();
  // The histories or the latest figures changed.
  void changed();

 private:
  LabSignal& signal_;
  AudioPort& audio_;
  core::LoudnessHistory history_;
  tonvel_bridge::EngineStatistics latest_;
  TimerHandle timer_;
};

}  // namespace tonvel_ui::models
