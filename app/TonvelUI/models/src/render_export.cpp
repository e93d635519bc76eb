// Renders and exports through the window's compiler session, and closing.

#include "await_future.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {

using tonvel_bridge::TonvelError;

namespace {

// Runs `work` on an up-to-date program: after a compile when the timeline
// lags the edits, or refusing with `refusal` when that compile fails.
template <typename Answer, typename Work>
void with_current_program(DocumentModel& model, bool current, const char* refusal, Work work,
                          std::function<void(Answer)> done) {
  // When the program is current the work runs at once and `done` is left for the work to call.
  // Otherwise a compile comes first, and the work waits for its outcome.
  if (current) return work();
  model.compile(false, [work, done, refusal](bool ok) mutable {
    // A failed compile replaces its own error with `refusal`. The work never runs, and `done` gets
    // that message.
    if (!ok) return done(std::unexpected(TonvelError::library(refusal)));
    work();
  });
}

}  // namespace

void DocumentModel::render(tonvel_bridge::RenderOptions options,
                           std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
                           std::function<void(RenderAnswer)> done) {
  auto run = [this, options = std::move(options), cancellation, done]() mutable {
    // Kept so that the state can be put back after the render: a model that was failed before
    // rendering stays failed afterwards.
    const RunState before = run_state_;
    assign(run_state_, RunState::rendering(0), &DocumentModel::runStateChanged);
    QPointer<DocumentModel> self(this);
    // Progress comes from the session's thread; it is applied on the main
    // thread, and only while the render is still what the model shows.
    auto progress = [self](double fraction) {
      // Queued onto the model's thread. The inner `self` check drops a report that arrives after
      // the model is gone.
      QMetaObject::invokeMethod(
          self.data(),
          [self, fraction] {
            // A report that arrives after the render has finished finds the state no longer
            // rendering and is dropped. For example, a late 0.9 cannot turn a ready model back
            // into "rendering 90%".
            if (self && self->run_state_.is(RunState::Kind::Rendering)) {
              self->assign(self->run_state_, RunState::rendering(fraction), &DocumentModel::runStateChanged);
            }
          },
          Qt::QueuedConnection);
    };
    detail::await_on(waiter_, this, compiler_->render(std::move(options), cancellation, progress),
                     [this, before, done](RenderAnswer answer) {
                       // Playing wins over everything, then an earlier failure, then ready. The
                       // state is settled before `done` runs, so callers already see it.
                       const RunState after = is_playing_                       ? RunState::playing()
                                              : before.is(RunState::Kind::Failed) ? RunState::failed()
                                                                                  : RunState::ready();
                       assign(run_state_, after, &DocumentModel::runStateChanged);
                       // An answer that never arrived is passed on unchanged.
                       if (!answer) return done(answer);
                       // A cancelled render counts as an answer, not an error. Only a real failure
                       // becomes an error, carrying the library's text or, when that is missing or
                       // empty, a generic one.
                       if (!answer->ok && !answer->cancelled) {
                         // A render that failed is never reported as done.
                         return done(std::unexpected(TonvelError::library(
                             answer->error && !answer->error->empty() ? *answer->error : "The render failed.")));
                       }
                       done(answer);
                     });
  };
  // Current means the edits are compiled and a timeline exists.
  with_current_program<RenderAnswer>(*this, !is_stale() && timeline_.has_value(),
                                     "The composition has errors; fix them before rendering.", std::move(run), done);
}

void DocumentModel::export_file(std::string format, std::filesystem::path destination,
                                std::function<void(ExportAnswer)> done) {
  auto run = [this, format = std::move(format), destination = std::move(destination), done]() mutable {
    detail::await_on(waiter_, this, compiler_->export_file(format, destination.string(), true),
                     [done](ExportAnswer answer) {
                       // A missing answer and a successful one pass through. A failed export
                       // becomes an error with the library's text or a generic one.
                       if (!answer || answer->ok) return done(answer);
                       done(std::unexpected(TonvelError::library(
                           answer->error && !answer->error->empty() ? *answer->error : "Export failed.")));
                     });
  };
  with_current_program<ExportAnswer>(*this, !is_stale() && timeline_.has_value(),
                                     "The composition has errors; fix them before exporting.", std::move(run), done);
}

void DocumentModel::close() {
  compile_timer_.reset();
  cancel_preview();
  stop_ticker();
  // Only the model that owns the engine stops it, silences its notes and gives up ownership.
  // Another window's playback is left running.
  if (owns_engine()) {
    audio_.engine().stop();
    audio_.engine().all_notes_off();
    audio_.set_owner(nullptr);
  }
}

}  // namespace tonvel_ui::models
