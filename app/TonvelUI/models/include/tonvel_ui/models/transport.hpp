#pragma once
// Playback of a window's composition in the one shared engine: loading the
// compiled program (which makes this model the engine's owner), the
// transport, the loop and metronome sent with every load, and a ticker at
// 30 Hz that copies the engine's position, strip meters and statistics for
// the views while anything sounds. The engine is touched only while this
// model owns it.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class DocumentModel;

class Transport final : public QObject {
  Q_OBJECT

 public:
  // The ticker's period, and how many ticks apart statistics are read.
  static constexpr double kTickInterval = 1.0 / 30.0;
  static constexpr int kStatsPeriod = 10;
  // Play restarts from the top when this far past the end (loop off).
  static constexpr double kEndMargin = 0.01;
  // The metronome's gain and count-in sent with every load.
  static constexpr float kMetronomeGainDb = -12.0f;

  // Seconds.
  double position() const { return position_; }
  bool is_playing() const { return is_playing_; }
  const std::unordered_map<StripID, tonvel_design::core::MeterLevel>& meters() const { return meters_; }
  const EngineStatistics& engine_stats() const { return engine_stats_; }
  // The revision whose program is in the engine for this window; -1 none.
  std::int64_t loaded_revision() const { return loaded_revision_; }
  bool ticker_running() const { return ticker_ != nullptr; }

  // Compiles first when the timeline lags the edits, loads when the engine
  // holds another program, starts the output and the transport. A stop()
  // or pause() while it waits wins. `done` runs when it is over.
  void play(std::function<void()> done = {});
  void pause();
  void stop();
  void toggle_play(std::function<void()> done = {});
  // Not below 0; NaN is 0.
  void seek(double seconds);
  void return_to_start() { seek(0); }
  // The instrument lab loaded its own program into the engine.
  void engine_was_borrowed();
  // Another window loaded its program.
  void lost_engine();
  // The host rebuilt the engine for another device rate: reload, and play
  // on when playing.
  void engine_was_replaced(std::function<void()> done = {});

 signals:
  void positionChanged();
  void isPlayingChanged();
  void metersChanged();
  void engineStatsChanged();
  void loadedRevisionChanged();

 private:
  friend class DocumentModel;
  friend class CompileCycle;
  friend class StudioEdits;

  explicit Transport(DocumentModel& model);

  bool owns_engine() const;
  // Makes this model the owner and loads its compiled program; `done` gets
  // the error's message, or none.
  void load_into_engine(std::int64_t rev, std::function<void(std::optional<std::string>)> done);
  void apply_loop();
  void send_metronome(bool on);
  // Starts the host and the MIDI input when the device is enabled and idle.
  void start_output();
  void start_ticker();
  void stop_ticker() { ticker_.reset(); }
  void tick();
  void leave_playing();
  // Stops the engine and lets it go, when this model holds it.
  void release_engine();

  DocumentModel& model_;
  double position_ = 0;
  bool is_playing_ = false;
  std::unordered_map<StripID, tonvel_design::core::MeterLevel> meters_;
  EngineStatistics engine_stats_;
  std::int64_t loaded_revision_ = -1;
  TimerHandle ticker_;
  double last_tick_ = 0;
  int stats_countdown_ = 0;
  // Bumped by every stop() and pause(): a play() that waited for a compile
  // or a load ends when it moved meanwhile.
  std::uint64_t transport_generation_ = 0;
};

}  // namespace tonvel_ui::models
