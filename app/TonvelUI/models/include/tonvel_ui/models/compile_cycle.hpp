#pragma once
// The compile cycle of a window: a compile after every pause in typing (and
// soon after the studio edits the compiler must apply), each judged by the
// revision it was compiled from, and what a stored result brings: the
// diagnostics, the statistics, the override conflicts, the timeline of the
// last good compile, and the run state the status bar and toolbar show.
// It alone changes them: playback and renders tell it what they do through
// the narrow calls below, and whoever follows its compiles listens to
// `compiled`.

#include <QObject>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ui/core/score/score_document.hpp"
#include "tonvel_ui/models/run_state.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class CompilerPort;
class DocumentProject;

// What a compile asks of the window's playback: whether it plays (a
// compile during playback keeps showing "playing" and, with live reload,
// loads what it compiled), and loading a compiled program into the engine;
// `done` gets the error's message, or none.
class ProgramPlayback {
 public:
  virtual bool is_playing() const = 0;
  virtual void load_program(std::int64_t rev, std::function<void(std::optional<std::string>)> done) = 0;

 protected:
  ~ProgramPlayback() = default;
};

// A mixer setting of a strip, as the timeline shows it until the next
// compile brings it: the fields given, those the strip has (the master has
// a gain only; a bus has no solo).
struct StripMix {
  std::optional<double> gain_db;
  std::optional<double> pan;
  std::optional<bool> mute;
  std::optional<bool> solo;
};

class CompileCycle final : public QObject {
  Q_OBJECT

 public:
  // The pause after typing, and the delay after a studio edit, in seconds.
  static constexpr double kTypingDelay = 0.28;
  static constexpr double kStudioDelay = 0.01;

  const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics() const { return diagnostics_; }
  const tonvel_bridge::CompileStats& stats() const { return stats_; }
  // The timeline of the last compile that succeeded with one; a failed
  // compile leaves it.
  const std::optional<tonvel_bridge::Timeline>& timeline() const { return timeline_; }
  const std::vector<tonvel_bridge::OverrideConflict>& conflicts() const { return conflicts_; }
  // The revision the timeline belongs to; -1 before the first success.
  std::int64_t compiled_revision() const { return compiled_revision_; }
  bool last_compile_succeeded() const { return last_compile_succeeded_; }
  const RunState& run_state() const { return run_state_; }
  const std::optional<std::string>& last_error() const { return last_error_; }
  // While on, a scheduled compile during playback loads its program.
  bool live_reload() const { return live_reload_; }
  void set_live_reload(bool on);
  // Whether the project changed since the timeline was compiled.
  bool is_stale() const;
  // The composition's title once compiled, else the project's name.
  std::string title() const;

  using ScoreAnswer = std::expected<core::score::ScoreDocument, tonvel_bridge::TonvelError>;
  // Asks the session for the engraved score of its last good program.
  // `done` gets the document; or, when the answer is an error document
  // ({"error": "…"}, "there is no compiled program" among them), a library
  // error with its text; or for any other answer that is not a score (none,
  // "null", other JSON) the decoding error.
  void load_score(std::function<void(ScoreAnswer)> done);
  // The compiled note of the current timeline that a score's note stands
  // for (by its note id: the track's id above, the note's index below);
  // none without a timeline or such a note. Only the first track with that
  // id is searched.
  std::optional<tonvel_bridge::TimelineNote> timeline_note(const core::score::ScorePitch& pitch) const;

  // Compiles now; `done` gets whether a result was stored and succeeded
  // (and the load asked for did not fail).
  void compile(bool load, std::function<void(bool)> done = {});
  // Replaces the pending compile by one `delay` seconds from now (after
  // typing, after a studio edit the compiler must apply).
  void schedule_compile(double delay);
  // Whether a compile is scheduled and not yet started.
  bool compile_pending() const { return compile_timer_ != nullptr; }

  // A mixer edit shown at once in the timeline of the last good compile
  // (the compile it schedules brings the same).
  void mix_strip(tonvel_bridge::StripID strip, const StripMix& mix);

  // What the playback tells the run state: it started; it paused or the
  // engine stopped on its own ("ready"); it stopped ("ready", or "failed"
  // after a failed compile); loading its program failed (the message is the
  // last error). Each leaves a state other than "playing" as it is, but the
  // start and the failure.
  void playback_started();
  void playback_paused();
  void playback_stopped();
  void playback_failed(std::string message);
  // What a render tells it: it starts (the state before it is returned, to
  // be handed back at the end), its progress while the state still shows
  // it, and its end (playing, failed when it was before, else ready).
  RunState render_started();
  void render_progressed(double fraction);
  void render_finished(const RunState& before);

 signals:
  void diagnosticsChanged();
  void statsChanged();
  void timelineChanged();
  void conflictsChanged();
  void compiledRevisionChanged();
  void lastCompileSucceededChanged();
  void runStateChanged();
  void lastErrorChanged();
  void liveReloadChanged();
  // A compile stored the timeline of revision `rev` (and loaded it, when
  // asked to).
  void compiled(std::int64_t rev);

 private:
  friend class DocumentModel;

  CompileCycle(DocumentProject& project, CompilerPort& compiler, Scheduler& scheduler);
  // Part of the construction: the playback exists after this cycle.
  void attach(ProgramPlayback& playback) { playback_ = &playback; }

  void cancel_scheduled() { compile_timer_.reset(); }
  void set_run_state(RunState state);
  void set_last_error(std::optional<std::string> message);

  void store_result(std::int64_t rev, bool load, const tonvel_bridge::CompileResult& result,
                    std::function<void(bool)> done);
  void thrown_compile(std::int64_t rev, const std::string& message, std::function<void(bool)> done);
  void settle(bool ok);
  // After a dropped result: make sure a compile follows, so the run state
  // never stays "compiling".
  void ensure_followup_compile();

  DocumentProject& project_;
  CompilerPort& compiler_;
  Scheduler& scheduler_;
  ProgramPlayback* playback_ = nullptr;
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics_;
  tonvel_bridge::CompileStats stats_;
  std::optional<tonvel_bridge::Timeline> timeline_;
  std::vector<tonvel_bridge::OverrideConflict> conflicts_;
  std::int64_t compiled_revision_ = -1;
  bool last_compile_succeeded_ = false;
  RunState run_state_;
  std::optional<std::string> last_error_;
  bool live_reload_ = true;
  TimerHandle compile_timer_;
};

}  // namespace tonvel_ui::models
