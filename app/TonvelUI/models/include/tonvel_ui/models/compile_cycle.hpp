#pragma once
// The compile cycle of a window: a compile after every pause in typing (and
// soon after the studio edits the compiler must apply), each judged by the
// revision it was compiled from, and what a stored result brings: the
// diagnostics, the statistics, the override conflicts, the timeline of the
// last good compile, and the run state the status bar and toolbar show.

#include <QObject>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ui/core/score/score_document.hpp"
#include "tonvel_ui/models/run_state.hpp"
#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class DocumentModel;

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
  // Whether a compile is scheduled and not yet started.
  bool compile_pending() const { return compile_timer_ != nullptr; }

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

 private:
  friend class DocumentModel;
  friend class SourceEdits;
  friend class StudioEdits;
  friend class Transport;
  friend class PreviewExport;

  explicit CompileCycle(DocumentModel& model);

  // Replaces the pending compile by one `delay` seconds from now.
  void schedule_compile(double delay);
  void cancel_scheduled() { compile_timer_.reset(); }
  void set_run_state(RunState state);
  void set_last_error(std::optional<std::string> message);
  // The timeline in place, for the mixer's live edits.
  std::optional<tonvel_bridge::Timeline>& timeline_for_edit() { return timeline_; }

  void store_result(std::int64_t rev, bool load, const tonvel_bridge::CompileResult& result,
                    std::function<void(bool)> done);
  void thrown_compile(std::int64_t rev, const std::string& message, std::function<void(bool)> done);
  void settle(bool ok);
  // After a dropped result: make sure a compile follows, so the run state
  // never stays "compiling".
  void ensure_followup_compile();

  DocumentModel& model_;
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
