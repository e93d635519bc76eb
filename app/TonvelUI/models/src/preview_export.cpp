// The quiet preview after each compile, renders and exports through the
// window's compiler session. A preview that cannot be made leaves the
// previous one in place and tells nobody. Its files are decoded on the
// executor, each file on a worker of its own: a three-minute piece with its
// stems is hundreds of megabytes of samples, seconds of work the window must
// not wait for.

#include "tonvel_ui/models/preview_export.hpp"

#include <QPointer>
#include <atomic>
#include <system_error>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/executor.hpp"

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

// The stem files of a finished render by track and bus name (tracks first,
// as the timeline gives them; the master has none), as the library names
// them; a name whose file the render did not write is left out.
std::vector<std::pair<std::string, std::string>> stem_files(const tb::Timeline& timeline,
                                                            const std::filesystem::path& folder,
                                                            const std::vector<tb::RenderedFile>& files) {
  std::vector<std::string> names;
  for (const tb::TimelineTrack& track : timeline.tracks) names.push_back(track.name);
  for (const tb::TimelineBus& bus : timeline.buses) names.push_back(bus.name);
  std::vector<std::pair<std::string, std::string>> out;
  const auto paths = tb::stem_paths((folder / kPreviewFile).string(), "wav", names);
  if (!paths) return out;
  for (std::size_t i = 0; i < names.size() && i < paths->size(); ++i) {
    const std::filesystem::path wanted = std::filesystem::path((*paths)[i]).filename();
    for (const tb::RenderedFile& file : files) {
      if (std::filesystem::path(file.path).filename() != wanted) continue;
      out.emplace_back(names[i], file.path);
      break;
    }
  }
  return out;
}

DecodeAnswer library_decode(const std::string& path) { return tb::DecodedAudio::open(path); }

// Runs `work` on an up-to-date program: after a compile when the timeline
// lags the edits, or refusing with `refusal` when that compile fails.
template <typename Answer, typename Work>
void with_current_program(CompileCycle& cycle, const char* refusal, Work work, std::function<void(Answer)> done) {
  if (!cycle.is_stale() && cycle.timeline()) return work();
  cycle.compile(false, [work, done, refusal](bool ok) mutable {
    if (!ok) return done(std::unexpected(tb::TonvelError::library(refusal)));
    work();
  });
}

}  // namespace

// What the decoding hands back: the mix and the stems that decoded.
struct PreviewExport::Decoded {
  std::shared_ptr<tb::DecodedAudio> mix;
  Stems stems;
};

PreviewExport::PreviewExport(const DocumentProject& project, CompileCycle& cycle, CompilerPort& compiler,
                             Scheduler& scheduler, Executor& executor, AudioDecoder decode)
    : project_(project),
      cycle_(cycle),
      compiler_(compiler),
      scheduler_(scheduler),
      executor_(executor),
      decode_(decode ? std::move(decode) : AudioDecoder(library_decode)) {
  connect(&cycle_, &CompileCycle::compiled, this, &PreviewExport::schedule_preview);
}

void PreviewExport::cancel_preview() {
  preview_timer_.reset();
  if (preview_cancel_) preview_cancel_->cancel();
  preview_cancel_.reset();
}

void PreviewExport::cancel_renders() {
  for (const auto& weak : renders_) {
    if (auto cancellation = weak.lock()) cancellation->cancel();
  }
  renders_.clear();
}

void PreviewExport::schedule_preview() {
  // The running or pending preview of an older compile is never wanted.
  cancel_preview();
  const std::int64_t rev = cycle_.compiled_revision();
  auto cancel = std::make_shared<tb::RenderCancellation>();
  preview_cancel_ = cancel;
  QPointer<PreviewExport> self(this);
  preview_timer_ = scheduler_.after(
      kPreviewDelay, [self, rev, cancel, folder = project_.cache_directory()] {
        if (!self) return;
        // The timer is spent; the render's own flag stands for it from here.
        TimerHandle spent = std::move(self->preview_timer_);
        self->render_preview(rev, folder, cancel);
      });
}

void PreviewExport::render_preview(std::int64_t rev, const std::filesystem::path& folder,
                                   std::shared_ptr<tb::RenderCancellation> cancel) {
  const CompileCycle& cycle = cycle_;
  if (cycle.compiled_revision() != rev || !cycle.timeline()) return;
  const double duration = cycle.timeline()->duration_sec;
  if (!(duration > 0) || !(duration < kPreviewLimit)) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Queued behind any compile already on the session; the session renders
  // the program it compiled last.
  compiler_.render(preview_options(folder), cancel, nullptr,
                           [this, rev, folder, cancel](CompilerPort::RenderAnswer answer) {
                             if (!answer || !answer->ok || cancel->is_cancelled()) return;
                             decode_preview(rev, folder, answer->files, cancel);
                           });
}

void PreviewExport::decode_preview(std::int64_t rev, const std::filesystem::path& folder,
                                   const std::vector<tb::RenderedFile>& files, std::shared_ptr<tb::RenderCancellation> cancel) {
  const CompileCycle& cycle = cycle_;
  if (cycle.compiled_revision() != rev || !cycle.timeline()) return;
  auto deliver = inbox_.reply<std::shared_ptr<Decoded>>([this, rev, cancel](std::shared_ptr<Decoded> decoded) {
    if (!cancel->is_cancelled()) install(rev, decoded);
  });
  // One task per file, so that the mix and the stems decode side by side on
  // the executor's workers; the last file to finish hands the whole set
  // back. A newer preview or a closed window stops every file not yet
  // begun, and so does a mix that does not decode, since nothing is shown
  // without it.
  struct Batch {
    AudioDecoder decode;
    std::function<void(std::shared_ptr<Decoded>)> deliver;
    std::shared_ptr<tb::RenderCancellation> cancel;
    // The mix first, then the stems in the timeline's order.
    std::vector<std::string> paths;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<tb::DecodedAudio>> decoded;
    std::atomic<bool> mix_failed{false};
    std::atomic<std::size_t> remaining{0};
  };
  auto batch = std::make_shared<Batch>();
  batch->decode = decode_;
  batch->deliver = std::move(deliver);
  batch->cancel = std::move(cancel);
  batch->paths.push_back((folder / kPreviewFile).string());
  for (auto& [name, path] : stem_files(*cycle.timeline(), folder, files)) {
    batch->names.push_back(std::move(name));
    batch->paths.push_back(std::move(path));
  }
  batch->decoded.resize(batch->paths.size());
  batch->remaining.store(batch->paths.size());
  for (std::size_t i = 0; i < batch->paths.size(); ++i) {
    executor_.post([batch, i] {
      Batch& b = *batch;
      if (!b.cancel->is_cancelled() && !b.mix_failed.load()) {
        if (auto audio = b.decode(b.paths[i])) {
          b.decoded[i] = std::move(*audio);
        } else if (i == 0) {
          b.mix_failed.store(true);
        }
      }
      // The last file to finish sees every other file's result.
      if (b.remaining.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
      if (b.cancel->is_cancelled() || !b.decoded[0]) return;
      auto decoded = std::make_shared<Decoded>();
      decoded->mix = std::move(b.decoded[0]);
      // A later equal name replaces the earlier entry; a stem that does not
      // decode is left out.
      for (std::size_t k = 1; k < b.decoded.size(); ++k) {
        if (b.decoded[k]) decoded->stems[b.names[k - 1]] = std::move(b.decoded[k]);
      }
      b.deliver(std::move(decoded));
    });
  }
}

void PreviewExport::install(std::int64_t rev, const std::shared_ptr<Decoded>& decoded) {
  const CompileCycle& cycle = cycle_;
  if (cycle.compiled_revision() != rev || !cycle.timeline()) return;
  // All three change before anyone hears of it.
  const bool stems_changed = decoded->stems != stems_;
  const bool revision_changed = rev != preview_revision_;
  preview_ = std::move(decoded->mix);
  stems_ = std::move(decoded->stems);
  preview_revision_ = rev;
  emit previewChanged();
  if (stems_changed) emit stemsChanged();
  if (revision_changed) emit previewRevisionChanged();
}

void PreviewExport::render(tb::RenderOptions options, std::shared_ptr<tb::RenderCancellation> cancellation,
                           std::function<void(RenderAnswer)> done) {
  // A render without its own flag gets one, so that closing the window can
  // stop it.
  if (!cancellation) cancellation = std::make_shared<tb::RenderCancellation>();
  auto run = [this, options = std::move(options), cancellation, done]() mutable {
    const RunState before = cycle_.render_started();
    std::erase_if(renders_, [](const auto& weak) { return weak.expired(); });
    renders_.push_back(cancellation);
    // Progress is applied only while the render is still what the model
    // shows.
    auto progress = [this](double fraction) { cycle_.render_progressed(fraction); };
    compiler_.render(std::move(options), cancellation, progress, [this, before, done](RenderAnswer answer) {
      cycle_.render_finished(before);
      if (!answer) return done(answer);
      if (!answer->ok && !answer->cancelled) {
        // A render that failed is never reported as done.
        return done(std::unexpected(tb::TonvelError::library(
            answer->error && !answer->error->empty() ? *answer->error : "The render failed.")));
      }
      done(answer);
    });
  };
  with_current_program<RenderAnswer>(cycle_, "The composition has errors; fix them before rendering.",
                                     std::move(run), done);
}

void PreviewExport::export_file(std::string format, std::filesystem::path destination,
                                std::function<void(ExportAnswer)> done) {
  auto run = [this, format = std::move(format), destination = std::move(destination), done]() mutable {
    compiler_.export_file(format, destination.string(), true, [done](ExportAnswer answer) {
      if (!answer || answer->ok) return done(answer);
      done(std::unexpected(
          tb::TonvelError::library(answer->error && !answer->error->empty() ? *answer->error : "Export failed.")));
    });
  };
  with_current_program<ExportAnswer>(cycle_, "The composition has errors; fix them before exporting.",
                                     std::move(run), done);
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_preview_export.cpp"
