// The quiet preview after each compile: the whole composition rendered once
// into the project's cache folder (a mix and one stem per strip), decoded
// for the wave lab, the master waveform and the assistant. A preview that
// cannot be made leaves the previous one in place and tells nobody.

#include <system_error>

#include "await_future.hpp"
#include "tonvel_project/locations.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {

namespace tb = tonvel_bridge;

namespace {

constexpr const char* kPreviewFile = "preview.wav";

// 32-bit float without dither, the stems beside the mix, replacing the
// previous preview's files.
tb::RenderOptions preview_options(const std::filesystem::path& folder) {
  tb::RenderOptions options((folder / kPreviewFile).string());
  options.bit_depth = 32;
  options.floating_point = true;
  options.dither = false;
  options.stems = true;
  options.overwrite = true;
  return options;
}

// The decoded stems of a finished render, under their tracks' and buses'
// names (tracks first, as the timeline gives them; the master has none). The
// library names each stem file; a stem that is missing or does not decode
// is left out, and a later equal name replaces the earlier entry.
DocumentModel::Stems decode_stems(const tb::Timeline& timeline, const std::filesystem::path& folder,
                                  const std::vector<tb::RenderedFile>& files) {
  std::vector<std::string> names;
  for (const tb::TimelineTrack& track : timeline.tracks) names.push_back(track.name);
  for (const tb::TimelineBus& bus : timeline.buses) names.push_back(bus.name);
  const auto paths = tb::stem_paths((folder / kPreviewFile).string(), "wav", names);
  DocumentModel::Stems stems;
  if (!paths) return stems;
  for (std::size_t i = 0; i < names.size() && i < paths->size(); ++i) {
    const std::filesystem::path wanted = std::filesystem::path((*paths)[i]).filename();
    for (const tb::RenderedFile& file : files) {
      if (std::filesystem::path(file.path).filename() != wanted) continue;
      if (auto audio = tb::DecodedAudio::open(file.path)) stems[names[i]] = std::move(*audio);
      break;
    }
  }
  return stems;
}

}  // namespace

std::filesystem::path DocumentModel::cache_directory() const {
  return tonvel_project::ProjectLocations(is_project_ ? bundle_.manifest.id : scratch_id_).caches;
}

void DocumentModel::cancel_preview() {
  preview_timer_.reset();
  if (preview_cancel_) preview_cancel_->cancel();
  preview_cancel_.reset();
}

void DocumentModel::schedule_preview() {
  // The running or pending preview of an older compile is never wanted.
  cancel_preview();
  const std::int64_t rev = compiled_revision_;
  auto cancel = std::make_shared<tb::RenderCancellation>();
  preview_cancel_ = cancel;
  QPointer<DocumentModel> self(this);
  preview_timer_ = scheduler_.after(kPreviewDelay, [self, rev, cancel, folder = cache_directory()] {
    if (!self) return;
    // The timer is spent; the render's own flag stands for it from here.
    TimerHandle spent = std::move(self->preview_timer_);
    self->render_preview(rev, folder, cancel);
  });
}

void DocumentModel::render_preview(std::int64_t rev, const std::filesystem::path& folder,
                                   std::shared_ptr<tb::RenderCancellation> cancel) {
  if (compiled_revision_ != rev || !timeline_) return;
  const double duration = timeline_->duration_sec;
  if (!(duration > 0) || !(duration < kPreviewLimit)) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Queued behind any compile already on the session; the session renders
  // the program it compiled last.
  detail::await_on(waiter_, this, compiler_->render(preview_options(folder), cancel),
                   [this, rev, folder, cancel](RenderAnswer answer) {
                     if (!answer || !answer->ok || cancel->is_cancelled()) return;
                     auto mix = tb::DecodedAudio::open((folder / kPreviewFile).string());
                     if (!mix || compiled_revision_ != rev || !timeline_) return;
                     Stems stems = decode_stems(*timeline_, folder, answer->files);
                     // All three change before anyone hears of it.
                     const bool stems_changed = stems != stems_;
                     const bool revision_changed = rev != preview_revision_;
                     preview_ = std::move(*mix);
                     stems_ = std::move(stems);
                     preview_revision_ = rev;
                     emit previewChanged();
                     if (stems_changed) emit stemsChanged();
                     if (revision_changed) emit previewRevisionChanged();
                   });
}

}  // namespace tonvel_ui::models
