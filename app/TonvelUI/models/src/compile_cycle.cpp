// The compile cycle: a compile after every pause in typing (and soon after
// studio edits), results judged by the revision they were compiled from.

#include "tonvel_ui/models/compile_cycle.hpp"

#include <QPointer>
#include <algorithm>

#include "assign.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_project.hpp"

namespace tonvel_ui::models {
namespace {

// Errors first, then warnings, infos, hints; within one severity by file
// (code-point order) and, in one file, by start. Stable.
void sort_diagnostics(std::vector<tonvel_bridge::TonvelDiagnostic>& list) {
  // stable_sort keeps the compiler's own order among diagnostics that tie on severity, file and
  // start.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    if (a.file != b.file) return a.file < b.file;
    return a.start < b.start;
  });
}

}  // namespace

CompileCycle::CompileCycle(DocumentProject& project, CompilerPort& compiler, Scheduler& scheduler)
    : project_(project), compiler_(compiler), scheduler_(scheduler) {}

void CompileCycle::set_live_reload(bool on) { detail::assign(this, live_reload_, on, &CompileCycle::liveReloadChanged); }

// compiled_revision_ moves only on a successful compile that yields a timeline, so after a failed
// compile the cycle stays stale.
bool CompileCycle::is_stale() const { return compiled_revision_ != project_.revision(); }

std::string CompileCycle::title() const {
  // The compiled timeline's title wins; before the first successful compile, the manifest name is
  // used.
  return timeline_ ? timeline_->title : project_.bundle().manifest.name;
}

void CompileCycle::set_run_state(RunState state) {
  detail::assign(this, run_state_, state, &CompileCycle::runStateChanged);
}

void CompileCycle::set_last_error(std::optional<std::string> message) {
  detail::assign(this, last_error_, std::move(message), &CompileCycle::lastErrorChanged);
}

void CompileCycle::schedule_compile(double delay) {
  QPointer<CompileCycle> self(this);
  // Replacing the handle cancels the pending compile.
  compile_timer_ = scheduler_.after(delay, [self] {
    if (!self) return;
    // The timer is spent: drop it before compiling, which may schedule anew.
    TimerHandle spent = std::move(self->compile_timer_);
    // A timed compile loads into playback only while playing with live reload on; otherwise it
    // only checks the source.
    self->compile(self->playback_->is_playing() && self->live_reload_);
  });
}

void CompileCycle::ensure_followup_compile() {
  // An already scheduled compile is left alone, so a follow-up never pushes back an existing
  // deadline.
  if (!compile_timer_) schedule_compile(kStudioDelay);
}

void CompileCycle::compile(bool load, std::function<void(bool)> done) {
  // Any pending timed compile is dropped, because this compile covers the current revision.
  compile_timer_.reset();
  DocumentProject& project = project_;
  // rev is fixed now and compared when the answer arrives; if the project's revision has moved in
  // between, the result is discarded.
  const std::int64_t rev = project.revision();
  // The session runs the root, the overlays and the compile one at a time,
  // in the order they are sent.
  const bool send_root = project.take_root_changed();
  // During playback or a render the run state is kept, so the compile runs without showing
  // compiling.
  if (!run_state_.is(RunState::Kind::Playing) && !run_state_.is(RunState::Kind::Rendering)) {
    set_run_state(RunState::compiling());
  }
  const SharedBundle& bundle = project.bundle();
  CompilerPort::Options options;
  if (!bundle.studio.overrides.is_empty()) {
    // Overrides that cannot be encoded are left out without a message.
    if (auto json = tonvel_project::encode_overrides(bundle.studio.overrides)) options.overrides_json = *json;
  }
  CompilerPort& compiler = compiler_;
  if (send_root) {
    std::optional<std::string> root;
    // A project sends its own folder, a saved single file sends the folder containing it, and an
    // unsaved document sends no root.
    if (const auto& url = project.file_url()) root = (project.is_project() ? *url : url->parent_path()).string();
    compiler.set_root(std::move(root));
  }
  // Every non-main source is sent as an overlay on each compile, not only the changed ones; the
  // main source goes as the compile's own text.
  for (const auto& [path, text] : bundle.sources) {
    if (path != project.main_path()) compiler.set_overlay(path, *text);
  }
  compiler.compile(project.compile_name(), bundle.main_source(), std::move(options),
                   [this, rev, load, done](CompilerPort::CompileAnswer answer) {
                     if (answer) {
                       store_result(rev, load, *answer, done);
                     } else {
                       thrown_compile(rev, answer.error().description(), done);
                     }
                   });
}

void CompileCycle::store_result(std::int64_t rev, bool load, const tonvel_bridge::CompileResult& result,
                                std::function<void(bool)> done) {
  auto answer = [done](bool ok) {
    if (done) done(ok);
  };
  const DocumentProject& project = project_;
  // A stale answer schedules a fresh compile unless one is pending, and reports false without
  // touching any shown state.
  if (project.revision() != rev) {
    ensure_followup_compile();
    return answer(false);
  }
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics = result.diagnostics;
  const std::string name = project.compile_name();
  // A single file saved as song.tonvel compiles under that name. Diagnostics naming song.tonvel
  // are moved to the main path so they match the source the editor holds.
  if (name != project.main_path()) {
    for (auto& d : diagnostics) {
      if (d.file == name) d.file = project.main_path();
    }
  }
  sort_diagnostics(diagnostics);
  detail::assign(this, diagnostics_, std::move(diagnostics), &CompileCycle::diagnosticsChanged);
  detail::assign(this, stats_, result.stats, &CompileCycle::statsChanged);
  detail::assign(this, conflicts_, result.conflicts, &CompileCycle::conflictsChanged);
  detail::assign(this, last_compile_succeeded_, result.ok, &CompileCycle::lastCompileSucceededChanged);
  // A thrown error from an earlier compile is cleared as soon as the compiler answers, even if the
  // result itself has errors.
  set_last_error(std::nullopt);
  // A failed compile, or one without a timeline, keeps the previous timeline and compiled
  // revision.
  if (result.ok && result.timeline) {
    detail::assign(this, timeline_, result.timeline, &CompileCycle::timelineChanged);
    detail::assign(this, compiled_revision_, rev, &CompileCycle::compiledRevisionChanged);
    if (load) {
      // With load, settling the run state and answering done wait until playback holds the
      // program. A load error takes the thrown_compile path, which checks the revision again.
      playback_->load_program(rev, [this, rev, answer](std::optional<std::string> error) {
        if (error) return thrown_compile(rev, *error, answer);
        emit compiled(rev);
        settle(true);
        answer(true);
      });
      return;
    }
    emit compiled(rev);
  }
  settle(result.ok);
  answer(result.ok);
}

void CompileCycle::load_score(std::function<void(ScoreAnswer)> done) {
  compiler_.export_json("score", [done = std::move(done)](std::string text) {
    if (!done) return;
    auto parsed = tonvel_base::JsonDocument::parse(std::move(text));
    // Text that is not JSON and JSON that is not a score both end in an unexpected error passed to
    // done.
    if (!parsed) return done(std::unexpected(tonvel_bridge::TonvelError::decoding(parsed.error())));
    auto score = core::score::ScoreDocument::read(parsed->root());
    if (!score) {
      return done(std::unexpected(tonvel_bridge::ffi::decode_detail::refused(parsed->root(), std::move(score.error()))));
    }
    done(std::move(*score));
  });
}

// Only the first track with the pitch's id is searched. If that track has no note with the pitch's
// index, the result is nullopt, even when later tracks share the id.
std::optional<tonvel_bridge::TimelineNote> CompileCycle::timeline_note(const core::score::ScorePitch& pitch) const {
  if (!timeline_) return std::nullopt;
  for (const tonvel_bridge::TimelineTrack& track : timeline_->tracks) {
    if (track.id != static_cast<std::int64_t>(pitch.track())) continue;
    for (const tonvel_bridge::TimelineNote& note : track.notes) {
      if (note.index == static_cast<std::int64_t>(pitch.index())) return note;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void CompileCycle::settle(bool ok) {
  // A render in progress owns the run state until render_finished sets it.
  if (run_state_.is(RunState::Kind::Rendering)) return;
  // Playing takes precedence over the compile outcome, so a failed live reload during playback
  // still shows playing.
  set_run_state(playback_->is_playing() ? RunState::playing() : ok ? RunState::ready() : RunState::failed());
}

void CompileCycle::thrown_compile(std::int64_t rev, const std::string& message, std::function<void(bool)> done) {
  // This uses the same staleness rule as store_result, so an error from an outdated revision is
  // never shown.
  if (project_.revision() != rev) {
    ensure_followup_compile();
    if (done) done(false);
    return;
  }
  set_last_error(message);
  detail::assign(this, last_compile_succeeded_, false, &CompileCycle::lastCompileSucceededChanged);
  if (!run_state_.is(RunState::Kind::Rendering)) {
    set_run_state(playback_->is_playing() ? RunState::playing() : RunState::failed());
  }
  if (done) done(false);
}

void CompileCycle::mix_strip(tonvel_bridge::StripID strip, const StripMix& mix) {
  if (!timeline_) return;
  bool changed = false;
  const auto set = [&changed](auto& field, const auto& value) {
    // An unset field in the mix leaves the strip's value as it is; only a real difference marks
    // the timeline as changed.
    if (!value || field == *value) return;
    field = *value;
    changed = true;
  };
  // The master takes only gain, buses take gain, pan and mute, and every other kind is looked up
  // among the tracks, which also take solo. An id that matches nothing changes nothing.
  if (strip.kind == tonvel_bridge::StripKind::master) {
    set(timeline_->master.gain_db, mix.gain_db);
  } else if (strip.kind == tonvel_bridge::StripKind::bus) {
    for (tonvel_bridge::TimelineBus& bus : timeline_->buses) {
      if (bus.id != strip.id) continue;
      set(bus.gain_db, mix.gain_db);
      set(bus.pan, mix.pan);
      set(bus.mute, mix.mute);
      break;
    }
  } else {
    for (tonvel_bridge::TimelineTrack& track : timeline_->tracks) {
      if (track.id != strip.id) continue;
      set(track.gain_db, mix.gain_db);
      set(track.pan, mix.pan);
      set(track.mute, mix.mute);
      set(track.solo, mix.solo);
      break;
    }
  }
  // One signal covers all the fields changed, and none is sent when nothing changed.
  if (changed) emit timelineChanged();
}

void CompileCycle::playback_started() { set_run_state(RunState::playing()); }

void CompileCycle::playback_paused() {
  // A pause in any state other than playing leaves that state, so it never hides compiling or
  // failed.
  if (run_state_.is(RunState::Kind::Playing)) set_run_state(RunState::ready());
}

void CompileCycle::playback_stopped() {
  if (run_state_.is(RunState::Kind::Playing)) {
    // Stopping falls back to the outcome of the last compile.
    set_run_state(last_compile_succeeded_ ? RunState::ready() : RunState::failed());
  }
}

void CompileCycle::playback_failed(std::string message) {
  set_last_error(std::move(message));
  set_run_state(RunState::failed());
}

// The previous state is returned so that the caller can pass it to render_finished.
RunState CompileCycle::render_started() {
  RunState before = run_state_;
  set_run_state(RunState::rendering(0));
  return before;
}

void CompileCycle::render_progressed(double fraction) {
  // Progress that arrives after the render has ended is ignored.
  if (run_state_.is(RunState::Kind::Rendering)) set_run_state(RunState::rendering(fraction));
}

void CompileCycle::render_finished(const RunState& before) {
  // A state that was failed before the render comes back as failed; any other non-playing state
  // becomes ready.
  set_run_state(playback_->is_playing()          ? RunState::playing()
                : before.is(RunState::Kind::Failed) ? RunState::failed()
                                                    : RunState::ready());
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_compile_cycle.cpp"
