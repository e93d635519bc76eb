// The compile cycle: a compile after every pause in typing (and soon after
// studio edits), results judged by the revision they were compiled from.

#include <algorithm>

#include "await_future.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {
namespace {

// Errors first, then warnings, infos, hints; within one severity by file
// (code-point order) and, in one file, by start. Stable.
void sort_diagnostics(std::vector<tonvel_bridge::TonvelDiagnostic>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    if (a.file != b.file) return a.file < b.file;
    return a.start < b.start;
  });
}

}  // namespace

void DocumentModel::schedule_compile(double delay) {
  QPointer<DocumentModel> self(this);
  // Replacing the handle cancels the pending compile.
  compile_timer_ = scheduler_.after(delay, [self] {
    if (!self) return;
    // The timer is spent: drop it before compiling, which may schedule anew.
    TimerHandle spent = std::move(self->compile_timer_);
    self->compile(self->is_playing_ && self->live_reload_);
  });
}

void DocumentModel::ensure_followup_compile() {
  if (!compile_timer_) schedule_compile(kStudioDelay);
}

void DocumentModel::compile(bool load, std::function<void(bool)> done) {
  compile_timer_.reset();
  const std::int64_t rev = revision_;
  // The session's compile is queued behind the root and the overlays as
  // calls made in this order; the session runs them one at a time.
  const bool send_root = root_changed_;
  root_changed_ = false;
  if (!run_state_.is(RunState::Kind::Playing) && !run_state_.is(RunState::Kind::Rendering)) {
    assign(run_state_, RunState::compiling(), &DocumentModel::runStateChanged);
  }
  tonvel_bridge::CompilerSession::Options options;
  if (!bundle_.studio.overrides.is_empty()) {
    // Overrides that cannot be encoded are left out without a message.
    if (auto json = tonvel_project::encode_overrides(bundle_.studio.overrides)) options.overrides_json = *json;
  }
  if (send_root) {
    std::optional<std::string> root;
    if (file_url_) root = (is_project_ ? *file_url_ : file_url_->parent_path()).string();
    (void)compiler_->set_root(std::move(root));
  }
  for (const auto& [path, text] : bundle_.sources) {
    if (path != main_path()) (void)compiler_->set_overlay(path, *text);
  }
  detail::await_on(waiter_, this, compiler_->compile(compile_name(), bundle_.main_source(), std::move(options)),
                   [this, rev, load, done](std::expected<tonvel_bridge::CompileResult, tonvel_bridge::TonvelError> answer) {
                     if (answer) {
                       store_result(rev, load, *answer, done);
                     } else {
                       thrown_compile(rev, answer.error().description(), done);
                     }
                   });
}

void DocumentModel::store_result(std::int64_t rev, bool load, const tonvel_bridge::CompileResult& result,
                                 std::function<void(bool)> done) {
  auto answer = [done](bool ok) {
    if (done) done(ok);
  };
  if (revision_ != rev) {
    ensure_followup_compile();
    return answer(false);
  }
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics = result.diagnostics;
  const std::string name = compile_name();
  if (name != main_path()) {
    for (auto& d : diagnostics) {
      if (d.file == name) d.file = main_path();
    }
  }
  sort_diagnostics(diagnostics);
  assign(diagnostics_, std::move(diagnostics), &DocumentModel::diagnosticsChanged);
  assign(stats_, result.stats, &DocumentModel::statsChanged);
  assign(conflicts_, result.conflicts, &DocumentModel::conflictsChanged);
  assign(last_compile_succeeded_, result.ok, &DocumentModel::lastCompileSucceededChanged);
  assign(last_error_, std::optional<std::string>(), &DocumentModel::lastErrorChanged);
  if (result.ok && result.timeline) {
    assign(timeline_, result.timeline, &DocumentModel::timelineChanged);
    assign(compiled_revision_, rev, &DocumentModel::compiledRevisionChanged);
    if (load) {
      load_into_engine(rev, [this, rev, answer](std::optional<std::string> error) {
        if (error) return thrown_compile(rev, *error, answer);
        schedule_preview();
        settle_after_compile(true);
        answer(true);
      });
      return;
    }
    schedule_preview();
  }
  settle_after_compile(result.ok);
  answer(result.ok);
}

void DocumentModel::settle_after_compile(bool ok) {
  if (run_state_.is(RunState::Kind::Rendering)) return;
  const RunState next = is_playing_ ? RunState::playing() : ok ? RunState::ready() : RunState::failed();
  assign(run_state_, next, &DocumentModel::runStateChanged);
}

void DocumentModel::thrown_compile(std::int64_t rev, const std::string& message, std::function<void(bool)> done) {
  if (revision_ != rev) {
    ensure_followup_compile();
    if (done) done(false);
    return;
  }
  assign(last_error_, std::optional<std::string>(message), &DocumentModel::lastErrorChanged);
  assign(last_compile_succeeded_, false, &DocumentModel::lastCompileSucceededChanged);
  if (!run_state_.is(RunState::Kind::Rendering)) {
    assign(run_state_, is_playing_ ? RunState::playing() : RunState::failed(), &DocumentModel::runStateChanged);
  }
  if (done) done(false);
}

}  // namespace tonvel_ui::models
