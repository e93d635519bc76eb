#pragma once
// The harmonic lab's measuring: about three times a second the newest 32768
// frames of the wave lab's signal, mixed to mono, are measured by the engine
// on the background executor (never on the main thread), and the last result
// is kept with the rate and length of the window behind it.
//
// At most one measurement runs at a time, so a slow one skips ticks rather
// than queueing them. While the signal is held and a result exists nothing
// is measured (a held source without a result is measured once). A tick
// without a window clears the result; a silent window only marks the model
// silent and keeps the result for when the signal returns.
//
// Main thread only. A result that comes back after the model is gone is
// dropped.

#include <QObject>
#include <cstdint>
#include <optional>

#include "tonvel_bridge/measurement.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::core {
class LabSignalPort;
}

namespace tonvel_ui::models {

class Executor;

class HarmonicLabModel final : public QObject {
  Q_OBJECT

 public:
  // The sample rate reported before the first result, Hz.
  static constexpr double kInitialRate = 48000;

  HarmonicLabModel(core::LabSignalPort& signal, Scheduler& scheduler, Executor& executor, QObject* parent = nullptr);
  ~HarmonicLabModel() override;

  // Shown: measures at once, then at every tick of the 0.35 s timer; hidden:
  // the timer stops (a measurement under way still lands).
  void set_shown(bool shown);
  bool shown() const { return timer_ != nullptr; }

  // The last completed measurement: none before the first, after a tick
  // without a window, or when the engine could not measure; without a
  // fundamental when it found no pitch.
  const std::optional<tonvel_bridge::Measurement>& measurement() const { return measurement_; }
  // Of the window behind measurement().
  double rate() const { return rate_; }
  std::int64_t frames() const { return frames_; }
  // The last window taken was digital silence.
  bool silent() const { return silent_; }
  bool busy() const { return busy_; }

  // One tick: starts a measurement when none is running and the held signal
  // has no result yet.
  void measure();

 signals:
  // Any of the above changed.
  void changed();
  // A tick asked the source (whose reason for showing nothing may have
  // changed with nothing above changing).
  void ticked();

 private:
  void finish(std::optional<tonvel_bridge::Measurement> result, double rate, std::int64_t frames);

  core::LabSignalPort& signal_;
  Scheduler& scheduler_;
  Executor& executor_;
  std::optional<tonvel_bridge::Measurement> measurement_;
  double rate_ = kInitialRate;
  std::int64_t frames_ = 0;
  bool silent_ = false;
  bool busy_ = false;
  TimerHandle timer_;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
