/*
 * Drives one assistant composing run as a chain of asynchronous steps: ask the provider, hand the
 * reply to the course, compile any program it returns, optionally render and measure the piece,
 * then ask again or finish. The course_ object chooses every next step, and this class only
 * carries it out and reports progress. Each pending callback holds a shared_ptr to the run, so the
 * run outlives any provider, compiler or worker answer still on its way. One shared cancellation
 * is checked between steps and handed to the provider. finish reports through done at most once.
 */
#include "tonvel_ui/models/assistant/composer_run.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "tonvel_ui/models/assistant/cancellation.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"

namespace tonvel_ui::models {
namespace {

// Every step ends in one of these; this dispatches them.
template <class... Handlers>
struct StepHandlers : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

// Turns each failure alternative into display text; a cancellation yields an empty string.
std::string composer_failure_description(const ComposerFailure& failure) {
  return std::visit(StepHandlers{
                        [](const core::ComposerError& error) { return error.error_description(); },
                        [](const core::ProviderFailure& error) { return core::failure_description(error); },
                        [](const tonvel_bridge::TonvelError& error) { return error.description(); },
                        [](const ComposerCancelled&) { return std::string(); },
                    },
                    failure);
}

ComposerRun::ComposerRun(Setup setup)
    : setup_(std::move(setup)),
      course_(setup_.prompt, setup_.knowledge),
      cancellation_(std::make_shared<Cancellation>()) {
  // Without a supplied decoder, rendered files are opened with DecodedAudio::open, so take_render
  // can always call setup_.decode.
  if (!setup_.decode) {
    setup_.decode = [](const std::string& path) -> DecodeAnswer { return tonvel_bridge::DecodedAudio::open(path); };
  }
}

std::shared_ptr<ComposerRun> ComposerRun::start(Setup setup) {
  // The run must be owned by a shared_ptr because every step's callback takes shared_from_this().
  auto run = std::make_shared<ComposerRun>(std::move(setup));
  // The run goes on from the event loop, so a cancel that comes first
  // sends nothing.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [run] { run->request(); }, Qt::QueuedConnection);
  return run;
}

void ComposerRun::cancel() { cancellation_->cancel(); }

bool ComposerRun::cancelled() const { return cancellation_->is_cancelled(); }

void ComposerRun::request() {
  // A cancel that lands between steps ends the run here, before any provider call, with
  // ComposerCancelled.
  if (cancelled()) return finish(std::unexpected(ComposerCancelled{}));
  setup_.progress(course_.request_progress());
  // No tools are offered, and the cancellation goes along so the provider can abort a request
  // already in flight.
  setup_.provider->send(course_.system_prompt(), course_.turns(), {}, cancellation_,
                        [self = shared_from_this()](AssistantProvider::Answer answer) {
                          self->take_reply(std::move(answer));
                        });
}

void ComposerRun::take_reply(AssistantProvider::Answer answer) {
  // A request aborted by a cancel ends with the transport's own failure.
  if (!answer) return finish(std::unexpected(answer.error()));
  // A successful reply that arrives after a cancel is dropped rather than given to the course.
  if (cancelled()) return finish(std::unexpected(ComposerCancelled{}));
  // course_ keeps the transcript and decides whether the reply means compile, ask again, finish or
  // fail.
  core::ComposerCourse::ReplyStep step = course_.take_reply(*answer);
  std::visit(StepHandlers{
                 [this](core::ComposerCourse::Compile& next) { compile(std::move(next.program)); },
                 [this](core::ComposerCourse::NextRequest&) { next_request(); },
                 [this](core::ComposerCourse::Finish& next) { finish(std::move(next.piece)); },
                 [this](core::ComposerCourse::Fail& next) { finish(std::unexpected(std::move(next.error))); },
             },
             step);
}

void ComposerRun::compile(std::string program) {
  setup_.progress(std::string(core::Composer::kCompilingProgress));
  setup_.compiler->compile(std::string(core::Composer::kModuleName), std::move(program), {},
                           [self = shared_from_this()](CompilerPort::CompileAnswer answer) {
                             self->take_compile(std::move(answer));
                           });
}

void ComposerRun::take_compile(CompilerPort::CompileAnswer answer) {
  // A compiler failure ends the run at once. There is no cancellation check here, so a cancel
  // during compiling is seen only when a later step reaches next_request.
  if (!answer) return finish(std::unexpected(answer.error()));
  // The course learns whether a render folder was supplied, which lets it choose between measuring
  // and the other steps.
  core::ComposerCourse::CompileStep step = course_.take_compile(*answer, setup_.render_folder.has_value());
  std::visit(StepHandlers{
                 [this](core::ComposerCourse::Measure& next) { measure(std::move(next.piece)); },
                 [this](core::ComposerCourse::NextRequest&) { next_request(); },
                 [this](core::ComposerCourse::Finish& next) { finish(std::move(next.piece)); },
                 [this](core::ComposerCourse::Fail& next) { finish(std::unexpected(std::move(next.error))); },
             },
             step);
}

void ComposerRun::measure(core::ComposedPiece piece) {
  setup_.progress(std::string(core::Composer::kRenderingProgress));
  // render_folder is dereferenced unchecked, so this relies on Measure being returned only when
  // the course was told a folder exists.
  const std::shared_ptr<ScratchFolder> folder = setup_.render_folder->lock();
  // The folder's owner is gone: the piece stays unmeasured.
  if (!folder) {
    return take_render(std::move(piece), std::unexpected(tonvel_bridge::TonvelError::library("no render folder")));
  }
  // A folder that cannot be made fails the render, which leaves the piece
  // unmeasured.
  (void)folder->make();
  // attempts is read before the call because piece is moved into the callback in the same
  // expression, and argument order is unspecified.
  const int attempt = piece.attempts;
  setup_.compiler->render(core::Composer::measurement_options(folder->path(), setup_.run_number, attempt), nullptr,
                          nullptr,
                          [self = shared_from_this(), piece = std::move(piece)](CompilerPort::RenderAnswer answer) mutable {
                            self->take_render(std::move(piece), std::move(answer));
                          });
}

void ComposerRun::take_render(core::ComposedPiece piece, CompilerPort::RenderAnswer answer) {
  // A failed render and a render without a measured file both go on with the piece unmeasured.
  const tonvel_bridge::RenderedFile* file = answer ? core::Composer::measured_file(*answer) : nullptr;
  if (file == nullptr) return take_measurement(std::move(piece));
  piece.peak_db = file->peak_db;
  piece.lufs = file->lufs;
  // With no executor, decoding runs right here on this thread; a failed decode just leaves preview
  // unset, and the levels are kept.
  if (setup_.executor == nullptr) {
    if (DecodeAnswer decoded = setup_.decode(file->path)) piece.preview = std::move(*decoded);
    return take_measurement(std::move(piece));
  }
  // The run itself stays on the main thread: the worker holds no reference
  // to it, only hands one on with the decoded audio.
  auto back = [self = shared_from_this(), piece = std::move(piece)](DecodeAnswer decoded) mutable {
    if (decoded) piece.preview = std::move(*decoded);
    self->take_measurement(std::move(piece));
  };
  // The worker task captures only a copy of the decoder, the path and back. Its result is queued
  // onto the application's event loop, so take_measurement runs on the main thread.
  setup_.executor->post([decode = setup_.decode, path = file->path, back = std::move(back)]() mutable {
    DecodeAnswer decoded = decode(path);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [back = std::move(back), decoded = std::move(decoded)]() mutable { back(std::move(decoded)); },
        Qt::QueuedConnection);
  });
}

void ComposerRun::take_measurement(core::ComposedPiece piece) {
  // Measurement can only lead to another request or a finish; it never fails the run.
  core::ComposerCourse::MeasureStep step = course_.take_measurement(std::move(piece));
  std::visit(StepHandlers{
                 [this](core::ComposerCourse::NextRequest&) { next_request(); },
                 [this](core::ComposerCourse::Finish& next) { finish(std::move(next.piece)); },
             },
             step);
}

void ComposerRun::next_request() {
  // Every new round passes this check, so a cancel made during compile, render or decode stops the
  // run here.
  if (cancelled()) return finish(std::unexpected(ComposerCancelled{}));
  request();
}

void ComposerRun::finish(Outcome outcome) {
  // finished_ makes finish idempotent: a second outcome, such as a late failure after a cancel, is
  // ignored. done is called only if it was set.
  if (finished_) return;
  finished_ = true;
  if (setup_.done) setup_.done(std::move(outcome));
}

}  // namespace tonvel_ui::models
