#include "tonvel_driver/render.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/stem_names.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_render/levels.hpp"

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

constexpr std::uint32_t kRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

constexpr const char* kFlacSamples = "FLAC stores 16 or 24-bit integer samples";

std::expected<file::FileFormat, std::string> container_of(const std::string& format) {
  if (format == "wav") return file::FileFormat::Wav;
  if (format == "aif" || format == "aiff") return file::FileFormat::Aiff;
  if (format == "flac") return file::FileFormat::Flac;
  return std::unexpected(fmt::format("unknown audio format '{}' (wav, aiff, flac)", format));
}

std::expected<file::SampleFormat, std::string> sample_format_of(const RenderRequest& r,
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

bool exists_without_following(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  return status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

std::optional<std::pair<double, double>> range_of(const RenderRequest& r, const tonvel_ir::music::Program& p) {
  if (r.start_sec) return std::pair{std::fmax(*r.start_sec, 0.0), r.end_sec.value_or(p.end_sec)};
  if (r.end_sec) return std::pair{0.0, *r.end_sec};
  return std::nullopt;
}

std::expected<std::optional<rr::NormalizeTarget>, std::string> normalize_target(const RenderRequest& r) {
  if (r.normalize == "none") return std::nullopt;
  if (r.normalize == "peak") {
    return rr::NormalizeTarget{rr::TruePeakTarget{std::clamp(r.target.value_or(-1.0), -60.0, 0.0)}};
  }
  if (r.normalize == "lufs") {
    return rr::NormalizeTarget{rr::LoudnessTarget{std::clamp(r.target.value_or(-16.0), -60.0, -5.0), -1.0}};
  }
  return std::unexpected(fmt::format("unknown normalisation '{}' (none, peak, lufs)", r.normalize));
}

std::expected<RenderedFile, std::string> write_measured(const std::filesystem::path& path,
                                                        const tonvel_render::AudioData& audio,
                                                        const file::EncodeOptions& options) {
  std::expected<file::WriteReport, std::string> report = file::write_audio_file(path, audio, options);
  if (!report) return std::unexpected(std::move(report.error()));
  const rr::Levels levels = rr::measure_levels(audio);
  return RenderedFile{
      .path = path,
      .frames = report->frames,
      .sample_rate = audio.sample_rate,
      .channels = static_cast<std::uint32_t>(audio.channels.size()),
      .peak_db = levels.peak_db,
      .true_peak_db = levels.true_peak_dbtp,
      .lufs = levels.integrated_lufs,
  };
}

}  // namespace

void scale_stems(std::vector<rr::Stem>& stems, double gain_db) {
  const float gain = static_cast<float>(std::pow(10.0, gain_db / 20.0));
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
  const bool integer_dither = *samples == file::SampleFormat::Pcm16 || *samples == file::SampleFormat::Pcm24;
  const file::EncodeOptions encode{
      .seed = kDitherSeed,
      .sample_format = *samples,
      .format = *container,
      .dither = request.dither && integer_dither,
      .overwrite = request.overwrite,
  };
  if (!request.overwrite && exists_without_following(request.path)) {
    return std::unexpected(fmt::format("{} already exists", request.path.string()));
  }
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
  };
  std::atomic<bool> cancel{false};
  const rr::Progress report = [&](double fraction) {
    if (cancelled()) cancel.store(true, std::memory_order_relaxed);
    progress(fraction);
  };
  std::expected<rr::RenderOutput, rr::RenderError> output =
      rr::render(program, *graph, assets, settings, report, cancel);
  if (!output) {
    if (std::holds_alternative<rr::Cancelled>(output.error())) return RenderOutcome{.files = {}, .cancelled = true};
    return std::unexpected(rr::error_text(output.error()));
  }
  if (cancelled()) return RenderOutcome{.files = {}, .cancelled = true};

  std::expected<std::optional<rr::NormalizeTarget>, std::string> target = normalize_target(request);
  if (!target) return std::unexpected(std::move(target.error()));
  if (*target) {
    std::expected<double, std::string> gain = rr::normalize(output->mix, **target);
    if (!gain) return std::unexpected(std::move(gain.error()));
    scale_stems(output->stems, *gain);
  }

  RenderOutcome outcome;
  std::expected<RenderedFile, std::string> mix = write_measured(request.path, output->mix, encode);
  if (!mix) return std::unexpected(std::move(mix.error()));
  outcome.files.push_back(std::move(*mix));

  if (request.stems) {
    std::vector<std::string> names;
    for (const rr::Stem& stem : output->stems) names.push_back(stem.name);
    const std::vector<std::filesystem::path> paths = stem_paths(request.path, request.format, names);
    for (std::size_t i = 0; i < output->stems.size(); ++i) {
      const std::filesystem::path& path = paths[i];
      if (!request.overwrite && exists_without_following(path)) {
        return std::unexpected(fmt::format("{} already exists", path.string()));
      }
      std::expected<RenderedFile, std::string> stem = write_measured(path, output->stems[i].audio, encode);
      if (!stem) return std::unexpected(std::move(stem.error()));
      outcome.files.push_back(std::move(*stem));
    }
  }
  progress(1.0);
  return outcome;
}

void write_rendered_file(tonvel_base::JsonWriter& w, const RenderedFile& file) {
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
