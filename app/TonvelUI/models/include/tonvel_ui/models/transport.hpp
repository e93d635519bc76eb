#pragma once
// Playback of a window's composition in the one shared engine: loading the
// compiled program (for which it borrows the engine from the audio
// service's lender), the transport, the loop and metronome sent with every
// load, and a ticker at 30 Hz that copies the engine's position, strip
// meters and statistics for the views while anything sounds (and, without a
// loop, stops playback once the piece and its tails are over), and the notes
// auditioned on a track's instrument. The engine is touched only while this
// transport holds it; it follows the lender: another holder taking the
// engine ends playback here, and a borrower of this window (the instrument
// lab) giving it back has the program loaded again.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_ui/core/piece_end.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/engine_lender.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class CompilerPort;
class DocumentModel;
class DocumentProject;

class Transport final : public QObject, public ProgramPlayback, public EngineHolder {
  Q_OBJECT

 public:
  // Lets the engine go without a word (close() lets it go first).
  ~Transport() override;

  // The ticker's period, and how many ticks apart statistics are read.
  static constexpr double kTickInterval = 1.0 / 30.0;
  static constexpr int kStatsPeriod = 10;
  // Play restarts from the top when this far past the end (loop off).
  static constexpr double kEndMargin = 0.01;
  // The metronome's gain and count-in sent with every load.
  static constexpr float kMetronomeGainDb = -12.0f;

  // Seconds.
  double position() const { return position_; }
  bool is_playing() const override { return is_playing_; }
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
  // Whether this transport holds the engine now: the one answer to whether
  // the window's program can be in it.
  bool owns_engine() const;
  // The engine while this window holds it; none otherwise.
  EngineHandle* owned_engine();
  // Makes this window the engine's holder and loads its compiled program
  // of revision `rev`; `done` gets the error's message, or none.
  void load_program(std::int64_t rev, std::function<void(std::optional<std::string>)> done) override;
  // The studio's loop or metronome changed: the engine hears it while this
  // window holds it.
  void sync_loop();
  void sync_metronome();
  // Starts a note on a track's instrument, loading the compiled program
  // first when the engine holds another; `done` gets its id, or none.
  void audition(std::int64_t track, double pitch, double velocity,
                std::function<void(std::optional<std::uint64_t>)> done);
  void end_audition(std::int64_t track, std::uint64_t id);

 signals:
  void positionChanged();
  void isPlayingChanged();
  void metersChanged();
  void engineStatsChanged();
  void loadedRevisionChanged();

 private:
  friend class DocumentModel;

  // `window` is the window this transport plays for, as the lender names
  // it; it is only compared, never used.
  Transport(DocumentModel* window, AudioPort& audio, Scheduler& scheduler, CompilerPort& compiler,
            const DocumentProject& project, CompileCycle& cycle);

  // Starts the host and the MIDI input when the device is enabled and idle.
  void start_output();
  void start_ticker();
  void stop_ticker() { ticker_.reset(); }
  void tick();
  void leave_playing();
  // Whether the engine plays the studio's loop: it is on and its range is
  // not empty.
  bool loops() const;
  // Whether the loop will bring playback back: it plays, and playback stands
  // before its end (the engine wraps only on reaching the end, so playback
  // started past it plays on into the silence after the piece).
  bool loop_returns() const;
  // Stops the engine and lets it go, when this window holds it.
  void release_engine();

  // EngineHolder: the lender's word.
  DocumentModel* engine_window() const override { return window_; }
  // Ends playback here; a borrower of another window leaves the meters
  // empty and the ticker stopped.
  void engine_taken(const EngineHolder& taker) override;
  // The instrument lab gave the engine back: the program is loaded again.
  void engine_given_back() override;
  // The host rebuilt the engine for another device rate: reload, and play
  // on when playing.
  void engine_replaced() override;

  DocumentModel* window_;
  AudioPort& audio_;
  Scheduler& scheduler_;
  CompilerPort& compiler_;
  const DocumentProject& project_;
  CompileCycle& cycle_;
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
  // Where playback without a loop ends; the ticker looks while playing.
  core::PieceEnd piece_end_;
};

}  // namespace tonvel_ui::models
