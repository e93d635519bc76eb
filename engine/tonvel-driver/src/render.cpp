/*
 * Turns a compiled program into audio files on disk. The request is checked first (sample rate,
 * container, sample format, an existing mix, the normalisation mode) and the graph is built before
 * anything is rendered. Without normalisation, FileSink streams the mix and the stems into writers
 * as they arrive, and finish puts them in place in order. With normalisation, SpoolSink keeps the
 * raw audio in spools and meters the mix; one gain computed from the mix's levels then scales the
 * mix and every stem as they are written back. Cancellation is polled at each progress report and
 * again after the render.
 */
#include "tonvel_driver/render.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "render_spool.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/stem_names.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_render/file_writer.hpp"
#include "tonvel_render/levels.hpp"
#include "tonvel_runtime/plan/factory.hpp"

namespace tonvel_driver {
namespace {

namespace file = tonvel_render::file;
namespace rr = tonvel_render::render;

// The offline renderer's settings for every render through the library.
inline constexpr std::uint64_t kVoices = 64;
inline constexpr std::uint64_t kMaxEvents = 4000000;
inline constexpr double kMaxAssetSeconds = 3600.0;
inline constexpr double kTailSeconds = 30.0;
// The tail ends once the output stayed at or below -90 dBFS for 0.25 s.
inline constexpr double kSilenceDb = -90.0;
inline constexpr double kSilenceSeconds = 0.25;
// Six hours.
inline constexpr double kMaxSeconds = 21600.0;
// The dither generator's seed, so the same render always gives the same file.
inline constexpr std::uint64_t kDitherSeed = 24301;

// Only these rates are accepted; any other, such as 22050, is refused before any work.
constexpr std::uint32_t kRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

constexpr const char* kFlacSamples = "FLAC stores 16 or 24-bit integer samples";

// The match is exact and case-sensitive, so "WAV" is refused.
[[nodiscard]] std::expected<file::FileFormat, std::string> container_of(const std::string& format) {
  if (format == "wav") return file::FileFormat::Wav;
  if (format == "aif" || format == "aiff") return file::FileFormat::Aiff;
  if (format == "flac") return file::FileFormat::Flac;
  return std::unexpected(fmt::format("unknown audio format '{}' (wav, aiff, flac)", format));
}

// Float samples are 64-bit only when bit_depth is exactly 64, and 32-bit at any other depth; FLAC
// refuses both float samples and 32-bit integers.
[[nodiscard]] std::expected<file::SampleFormat, std::string> sample_format_of(const RenderRequest& r,
                                                                              file::FileFormat container) {
  const bool flac = container == file::FileFormat::Flac;
  if (r.float_samples) {
    if (flac) return std::unexpected(kFlacSamples);
    return r.bit_depth == 64 ? file::SampleFormat::Float64 : file::SampleFormat::Float32;
  }
  switch (r.bit_depth) {
    case 16: return file::SampleFormat::Pcm16;
    case 24: return file::SampleFormat::Pcm24;
    case 32:
      if (flac) return std::unexpected(kFlacSamples);
      return file::SampleFormat::Pcm32;
    default: return std::unexpected(fmt::format("unsupported bit depth {} (16, 24, 32)", r.bit_depth));
  }
}

// A dangling symbolic link counts as existing; a status that cannot be read counts as absent.
bool exists_without_following(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  return status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

std::optional<std::pair<double, double>> range_of(const RenderRequest& r, const tonvel_ir::music::Program& p) {
  // With a start, the start is raised to 0 if negative and the end defaults to the program's end:
  // start -2 with no end in a 90 s program gives 0 to 90.
  if (r.start_sec) return std::pair{std::fmax(*r.start_sec, 0.0), r.end_sec.value_or(p.end_sec)};
  if (r.end_sec) return std::pair{0.0, *r.end_sec};
  // With neither bound set, no range is passed and the renderer picks its own.
  return std::nullopt;
}

RenderedFile rendered_file(const std::filesystem::path& path, const file::WriteReport& report,
                           std::uint32_t sample_rate, const rr::Levels& levels) {
  // Channels is always 2, since every writer here is opened as stereo.
  return RenderedFile{
      .path = path,
      .frames = report.frames,
      .sample_rate = sample_rate,
      .channels = 2,
      .peak_db = levels.peak_db,
      .true_peak_db = levels.true_peak_dbtp,
      .lufs = levels.integrated_lufs,
  };
}

// One stereo file being written, with the levels of what it was given.
struct MeteredFile {
  std::filesystem::path path;
  file::FileWriter writer;
  rr::LevelMeter meter;

  // The meter is fed before the writer, so the levels include samples whose write then fails;
  // right must be at least as long as left, because left's length is used for both.
  [[nodiscard]] std::expected<void, std::string> write(std::span<const float> left, std::span<const float> right) {
    const std::array<const float*, 2> channels{left.data(), right.data()};
    meter.add(channels, left.size());
    return writer.write(channels, left.size());
  }
};

// Writes the mix and the stems as they are rendered (no normalisation).
class FileSink : public rr::RenderSink {
 public:
  // The sink keeps references to the request and the encode options; render's locals outlive it.
  FileSink(const RenderRequest& request, const file::EncodeOptions& encode)
      : request_(request), encode_(encode) {}

  [[nodiscard]] std::expected<void, std::string> begin(std::uint32_t sample_rate, std::span<const rr::StemLabel> stems,
                                                       std::uint64_t) override {
    // The rate is stored first because open uses it for the writer and the meter.
    sample_rate_ = sample_rate;
    // The mix is opened first, so files_[0] is the mix and the stems follow at 1, 2, … in strip
    // order.
    if (auto mix = open(request_.path, file::ExistingPath::RefuseAtCreate); !mix) {
      return std::unexpected(std::move(mix.error()));
    }
    if (!request_.stems) return {};
    for (const std::filesystem::path& path : stem_paths(request_.path, request_.format, names(stems))) {
      // An existing stem is refused when its turn to be finished comes,
      // after the files before it are in place.
      if (auto stem = open(path, file::ExistingPath::CallerChecks); !stem) {
        return std::unexpected(std::move(stem.error()));
      }
    }
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> write(const rr::StereoSlice& mix,
                                                       std::span<const rr::StereoSlice> stems) override {
    if (auto ok = files_[0].write(mix.left, mix.right); !ok) return ok;
    // Stems without an opened writer are skipped; when stems were not requested, files_ holds only
    // the mix and every stem slice is dropped.
    for (std::size_t i = 0; i < stems.size() && i + 1 < files_.size(); ++i) {
      if (auto ok = files_[i + 1].write(stems[i].left, stems[i].right); !ok) return ok;
    }
    return {};
  }

  // Finishes the files in order; the ones finished before a failure stay.
  [[nodiscard]] std::expected<std::vector<RenderedFile>, std::string> finish() {
    std::vector<RenderedFile> done;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      MeteredFile& f = files_[i];
      // The mix, at index 0, is not checked here; each stem is checked just before it is finished,
      // unless overwrite is set.
      if (i > 0 && !request_.overwrite && exists_without_following(f.path)) {
        return std::unexpected(fmt::format("{} already exists", f.path.string()));
      }
      auto report = f.writer.finish();
      if (!report) return std::unexpected(std::move(report.error()));
      done.push_back(rendered_file(f.path, *report, sample_rate_, f.meter.levels()));
    }
    return done;
  }

 private:
  static std::vector<std::string> names(std::span<const rr::StemLabel> stems) {
    std::vector<std::string> out;
    for (const rr::StemLabel& stem : stems) out.push_back(stem.name);
    return out;
  }

  [[nodiscard]] std::expected<void, std::string> open(const std::filesystem::path& path, file::ExistingPath existing) {
    auto writer = file::FileWriter::create(path, 2, sample_rate_, encode_, std::nullopt, existing);
    if (!writer) return std::unexpected(std::move(writer.error()));
    // Each file has its own stereo meter at the render's rate.
    files_.push_back(MeteredFile{path, std::move(*writer), rr::LevelMeter(2, sample_rate_)});
    return {};
  }

  const RenderRequest& request_;
  const file::EncodeOptions& encode_;
  std::uint32_t sample_rate_ = 0;
  std::vector<MeteredFile> files_;
};

// Keeps the mix and the stems on disk, measuring the mix, for a render
// that is normalised before it is written.
class SpoolSink : public rr::RenderSink {
 public:
  explicit SpoolSink(const RenderRequest& request) : request_(request) {}

  [[nodiscard]] std::expected<void, std::string> begin(std::uint32_t sample_rate, std::span<const rr::StemLabel> stems,
                                                       std::uint64_t) override {
    sample_rate_ = sample_rate;
    // The meter is made here because the sample rate is only known once begin is called.
    meter_.emplace(2, sample_rate);
    labels_ = {stems.begin(), stems.end()};
    // The loop runs stems.size() + 1 times, making one spool for the mix plus one per stem: three
    // stems give four spools, and spool 0 holds the mix.
    for (std::size_t i = 0; i <= stems.size(); ++i) {
      auto spool = RenderSpool::create(request_.path);
      if (!spool) return std::unexpected(std::move(spool.error()));
      spools_.push_back(std::move(*spool));
    }
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> write(const rr::StereoSlice& mix,
                                                       std::span<const rr::StereoSlice> stems) override {
    const std::array<const float*, 2> channels{mix.left.data(), mix.right.data()};
    // Only the mix is metered; the stems later take the mix's gain, not gains of their own.
    meter_->add(channels, mix.left.size());
    if (auto ok = spools_[0].append(mix.left, mix.right); !ok) return ok;
    for (std::size_t i = 0; i < stems.size(); ++i) {
      // Spool i + 1 holds stem i, matching the order of the labels kept in begin.
      if (auto ok = spools_[i + 1].append(stems[i].left, stems[i].right); !ok) return ok;
    }
    return {};
  }

  rr::Levels mix_levels() const { return meter_->levels(); }
  std::span<const rr::StemLabel> stems() const { return labels_; }
  RenderSpool& spool(std::size_t i) { return spools_[i]; }
  std::uint32_t sample_rate() const { return sample_rate_; }

 private:
  const RenderRequest& request_;
  std::uint32_t sample_rate_ = 0;
  std::optional<rr::LevelMeter> meter_;
  std::vector<rr::StemLabel> labels_;
  std::vector<RenderSpool> spools_;
};

// Frames read back from a spool at a time.
constexpr std::uint64_t kSpoolReadFrames = 65536;

// Writes one spooled file scaled by `factor`, measuring what is written.
[[nodiscard]] std::expected<RenderedFile, std::string> write_scaled(RenderSpool& spool,
                                                                    const std::filesystem::path& path,
                                                                    std::uint32_t sample_rate, float factor,
                                                                    const file::EncodeOptions& encode) {
  // The spool's frame count is passed to the writer as the length to expect.
  auto writer = file::FileWriter::create(path, 2, sample_rate, encode, spool.frames());
  if (!writer) return std::unexpected(std::move(writer.error()));
  MeteredFile f{path, std::move(*writer), rr::LevelMeter(2, sample_rate)};
  // The spool is flushed so that everything appended can be read back.
  if (auto ok = spool.flush(); !ok) return std::unexpected(ok.error());
  std::vector<float> left(kSpoolReadFrames);
  std::vector<float> right(kSpoolReadFrames);
  // The audio is read in chunks: 150000 frames are read as 65536, 65536 and 18928.
  for (std::uint64_t first = 0; first < spool.frames(); first += kSpoolReadFrames) {
    const std::size_t n = std::min(kSpoolReadFrames, spool.frames() - first);
    if (auto ok = spool.read(first, std::span(left).first(n), std::span(right).first(n)); !ok) {
      return std::unexpected(ok.error());
    }
    for (std::size_t i = 0; i < n; ++i) {
      // The gain is applied in float before writing, and the meter measures the scaled samples, so
      // the reported levels are those after normalisation.
      left[i] *= factor;
      right[i] *= factor;
    }
    if (auto ok = f.write(std::span(left).first(n), std::span(right).first(n)); !ok) {
      return std::unexpected(ok.error());
    }
  }
  auto report = f.writer.finish();
  if (!report) return std::unexpected(std::move(report.error()));
  return rendered_file(path, *report, sample_rate, f.meter.levels());
}

}  // namespace

std::expected<std::optional<rr::NormalizeTarget>, std::string> normalize_target(const RenderRequest& r) {
  // Only these three exact strings are accepted; any other is refused with the list of modes.
  if (r.normalize == "none") return std::nullopt;
  if (r.normalize == "peak") {
    // The target is clamped to the mode's range: a target of 3 becomes 0, and no target gives -1.
    return rr::NormalizeTarget{rr::TruePeakTarget{std::clamp(r.target.value_or(-1.0), -60.0, 0.0)}};
  }
  if (r.normalize == "lufs") {
    return rr::NormalizeTarget{rr::LoudnessTarget{std::clamp(r.target.value_or(-16.0), -60.0, -5.0), -1.0}};
  }
  return std::unexpected(fmt::format("unknown normalisation '{}' (none, peak, lufs)", r.normalize));
}

void scale_stems(std::vector<rr::Stem>& stems, double gain_db) {
  // The gain is converted to a linear factor once, then applied to every channel of every stem: -6
  // dB scales samples by about 0.501.
  const float gain = rr::gain_factor(gain_db);
  for (rr::Stem& stem : stems) {
    for (std::vector<float>& channel : stem.audio.channels) {
      for (float& sample : channel) sample *= gain;
    }
  }
}

std::expected<RenderOutcome, std::string> render(const tonvel_ir::music::Program& program,
                                                 tonvel_runtime::plan::AssetProvider& assets,
                                                 const RenderRequest& request,
                                                 const RenderProgress& progress,
                                                 const RenderCancelled& cancelled) {
  if (std::find(std::begin(kRates), std::end(kRates), request.sample_rate) == std::end(kRates)) {
    return std::unexpected(fmt::format("unsupported sample rate {} Hz", request.sample_rate));
  }
  std::expected<file::FileFormat, std::string> container = container_of(request.format);
  if (!container) return std::unexpected(std::move(container.error()));
  std::expected<file::SampleFormat, std::string> samples = sample_format_of(request, *container);
  if (!samples) return std::unexpected(std::move(samples.error()));
  // Dither is applied only to 16 and 24-bit integer samples; 32-bit integer and float files are
  // never dithered, even when asked.
  const bool integer_dither = *samples == file::SampleFormat::Pcm16 || *samples == file::SampleFormat::Pcm24;
  const file::EncodeOptions encode{
      .seed = kDitherSeed,
      .sample_format = *samples,
      .format = *container,
      .dither = request.dither && integer_dither,
      .overwrite = request.overwrite,
  };
  // An existing mix is refused here, before any rendering; stems are checked later, when each one
  // is written.
  if (!request.overwrite && exists_without_following(request.path)) {
    return std::unexpected(fmt::format("{} already exists", request.path.string()));
  }
  // Refused here, not after a render that could take minutes.
  std::expected<std::optional<rr::NormalizeTarget>, std::string> target = normalize_target(request);
  if (!target) return std::unexpected(std::move(target.error()));
  // The graph is built anew at the requested rate for each render.
  std::expected<tonvel_ir::graph::DspGraph, std::string> graph = build_graph(program, request.sample_rate);
  if (!graph) return std::unexpected(std::move(graph.error()));

  const rr::RenderSettings settings{
      .range = range_of(request, program),
      .prepare = {.voices = kVoices, .max_events = kMaxEvents, .max_asset_seconds = kMaxAssetSeconds,
                  .stems = request.stems},
      .tail_sec = request.tail ? kTailSeconds : 0.0,
      .silence_db = kSilenceDb,
      .silence_sec = kSilenceSeconds,
      .max_seconds = kMaxSeconds,
      .threads = rr::default_render_threads(),
  };
  // The renderer reads this flag; it is set only from the progress callback, so a cancellation is
  // noticed at the next progress report and stays set from then on.
  std::atomic<bool> cancel{false};
  const rr::Progress report = [&](double fraction) {
    if (cancelled()) cancel.store(true, std::memory_order_relaxed);
    progress(fraction);
  };
  const auto failed = [&](const rr::RenderError& error) -> std::expected<RenderOutcome, std::string> {
    // Cancellation is returned as an outcome with no files, not as an error.
    if (std::holds_alternative<rr::Cancelled>(error)) return RenderOutcome{.files = {}, .cancelled = true};
    return std::unexpected(rr::error_text(error));
  };
  tonvel_runtime::plan::RegistryFactory factory;

  RenderOutcome outcome;
  if (!*target) {
    // Written as rendered: the files take their place once the render is
    // complete, and not at all when it fails or is cancelled.
    FileSink sink(request, encode);
    auto rendered = rr::render_to(program, *graph, assets, settings, report, cancel, factory, sink);
    if (!rendered) return failed(rendered.error());
    // Checked again after the render, so a cancellation asked after the last progress report still
    // leaves no files: the sink's writers are never finished.
    if (cancelled()) return RenderOutcome{.files = {}, .cancelled = true};
    auto files = sink.finish();
    if (!files) return std::unexpected(std::move(files.error()));
    outcome.files = std::move(*files);
  } else {
    // Normalised: the render is kept on disk and measured, then written
    // scaled by the one gain that brings the mix to its target.
    SpoolSink sink(request);
    auto rendered = rr::render_to(program, *graph, assets, settings, report, cancel, factory, sink);
    if (!rendered) return failed(rendered.error());
    if (cancelled()) return RenderOutcome{.files = {}, .cancelled = true};
    // The one gain comes from the mix's measured levels and the target, and it can be refused with
    // an error.
    std::expected<double, std::string> gain = rr::normalization_gain(sink.mix_levels(), **target);
    if (!gain) return std::unexpected(std::move(gain.error()));
    const float factor = rr::gain_factor(*gain);

    auto mix = write_scaled(sink.spool(0), request.path, sink.sample_rate(), factor, encode);
    if (!mix) return std::unexpected(std::move(mix.error()));
    outcome.files.push_back(std::move(*mix));
    if (request.stems) {
      std::vector<std::string> names;
      for (const rr::StemLabel& stem : sink.stems()) names.push_back(stem.name);
      const std::vector<std::filesystem::path> paths = stem_paths(request.path, request.format, names);
      for (std::size_t i = 0; i < paths.size(); ++i) {
        // Stems are checked one by one just before each is written, so the mix and the earlier
        // stems stay on disk when a later stem already exists.
        if (!request.overwrite && exists_without_following(paths[i])) {
          return std::unexpected(fmt::format("{} already exists", paths[i].string()));
        }
        // Spool i + 1 matches path i because the paths come from the same labels, in the same
        // order.
        auto stem = write_scaled(sink.spool(i + 1), paths[i], sink.sample_rate(), factor, encode);
        if (!stem) return std::unexpected(std::move(stem.error()));
        outcome.files.push_back(std::move(*stem));
      }
    }
  }
  // The final progress report of 1.0 is sent only on success, after every file is written.
  progress(1.0);
  return outcome;
}

void write_rendered_file(tonvel_base::JsonWriter& w, const RenderedFile& file) {
  // A level that is NaN or infinite, such as -inf, is written as -200.0, the same value
  // RenderedFile starts with.
  const auto level = [](double v) { return std::isfinite(v) ? v : -200.0; };
  w.begin_object();
  w.key("channels");
  w.unsigned_integer(file.channels);
  w.key("frames");
  w.unsigned_integer(file.frames);
  w.key("lufs");
  w.number(level(file.lufs));
  w.key("path");
  w.string(file.path.string());
  w.key("peak_db");
  w.number(level(file.peak_db));
  w.key("sample_rate");
  w.unsigned_integer(file.sample_rate);
  w.key("true_peak_db");
  w.number(level(file.true_peak_db));
  w.end_object();
}

}  // namespace tonvel_driver
