/*
 * Runs the composer. compose starts a ComposerRun from the trimmed prompt, a fresh compiler and
 * the shared services, and mirrors the run's progress, piece and failure in the phase and piece
 * properties. save writes a finished piece into a folder under the first free numbered name. Each
 * run gets a number from runs_. Its progress and done callbacks hold a QPointer and that number,
 * so callbacks reaching a destroyed model are dropped, and the number is what current checks. The
 * run gets the scratch folder only as a weak pointer; the model keeps ownership of it.
 */
#include "tonvel_ui/models/assistant/composer_model.hpp"

#include <sys/stat.h>

#include <QPointer>
#include <system_error>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_project/locations.hpp"
#include "tonvel_ui/core/assistant/composition_name.hpp"
#include "tonvel_ui/core/unicode_text.hpp"
#include "tonvel_ui/models/assistant/composer_run.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {
namespace {

constexpr std::string_view kComposerScratchPrefix = "tonvel-composer-";

// lstat does not follow symbolic links, so a link counts as a taken name even when its target is
// missing.
bool taken_name(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::filesystem::path ComposerModel::compositions_directory() {
  return tonvel_project::application_support_folder() / "Compositions";
}

// Creates the folder if needed, then tries the numbered names 1, 2, 3 and so on. It skips names
// that already exist, and also names that write_atomic reports as Exists, because they appeared
// between the check and the write. Any other failure ends the search with its reason, or with a
// general message when the reason is empty.
std::expected<std::filesystem::path, std::string> ComposerModel::save(const core::ComposedPiece& piece,
                                                                      const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(error.message());
  const std::string base = core::composition_base_name(piece.title);
  for (int counter = 1; counter > 0; ++counter) {
    const std::filesystem::path candidate = folder / core::numbered_file_name(base, counter);
    if (taken_name(candidate)) continue;
    const auto written = tonvel_base::write_atomic(candidate, piece.source, false);
    if (written) return candidate;
    // Someone took the name meanwhile: the next one.
    if (written.error().failure == tonvel_base::AtomicWriteFailure::Exists) continue;
    return std::unexpected(written.error().reason.empty() ? std::string("The piece could not be written.")
                                                          : written.error().reason);
  }
  return std::unexpected(std::string("The piece could not be written."));
}

ComposerModel::ComposerModel(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      scratch_(std::make_shared<ScratchFolder>(services_.window.temporary_folder(), kComposerScratchPrefix)) {}

ComposerModel::~ComposerModel() {
  // The run would otherwise go on for nobody, and might render into the
  // folder that goes with the model.
  if (task_) task_->cancel();
}

const std::filesystem::path& ComposerModel::scratch() const { return scratch_->path(); }

void ComposerModel::set_prompt(std::string prompt) {
  if (prompt_ == prompt) return;
  prompt_ = std::move(prompt);
  emit promptChanged();
}

void ComposerModel::set_phase(ComposerPhase phase) {
  if (phase_ == phase) return;
  phase_ = std::move(phase);
  emit phaseChanged();
}

// Does nothing for a prompt that is empty after trimming, while a run is working, or without a
// provider. The phase becomes working before the run starts, so a second compose during startup is
// refused.
void ComposerModel::compose(std::shared_ptr<AssistantProvider> provider, std::string_view knowledge) {
  const std::string_view trimmed = core::trim_white_space(prompt_);
  if (trimmed.empty() || is_working() || !provider) return;
  set_phase(ComposerPhase::working(std::string(core::Composer::kWritingProgress)));
  const int run = ++runs_;
  QPointer<ComposerModel> self(this);
  ComposerRun::Setup setup{
      .prompt = std::string(trimmed),
      .knowledge = std::string(knowledge),
      .provider = std::move(provider),
      .compiler = services_.window.new_compiler(),
      .render_folder = std::weak_ptr<ScratchFolder>(scratch_),
      .run_number = run,
      .decode = services_.decode,
      .executor = services_.executor,
      .progress =
          [self, run](const std::string& text) {
            // Progress is applied only while the phase is still working, so a late message cannot
            // turn a finished or failed phase back to working.
            if (self && self->current(run) && self->is_working()) self->set_phase(ComposerPhase::working(text));
          },
      .done =
          [self, run](ComposerRun::Outcome outcome) {
            if (!self || !self->current(run)) return;
            if (outcome) {
              self->piece_ = std::move(*outcome);
              emit self->pieceChanged();
              self->set_phase({ComposerPhase::Kind::Done, {}});
            } else if (std::holds_alternative<ComposerCancelled>(outcome.error())) {
              self->set_phase({});
            } else {
              self->set_phase(ComposerPhase::failed(composer_failure_description(outcome.error())));
            }
          },
  };
  task_ = ComposerRun::start(std::move(setup));
}

// task_ is cleared before the run is told to cancel. The phase goes back to its default even when
// there is no run, so cancel also clears a Done or failed phase.
void ComposerModel::cancel() {
  if (task_) {
    const std::shared_ptr<ComposerRun> run = std::move(task_);
    task_.reset();
    run->cancel();
  }
  set_phase({});
}

}  // namespace tonvel_ui::models
