// The offline render: prepares the program as the live engine does, loads it
// into a private engine and pulls chunks from its processor until the body
// and the tail are complete.

#include "tonvel_render/render.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "large_buffer.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_runtime/engine/engine.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_render::render {

namespace {

using tonvel_runtime::plan::PreparedProgram;
using tonvel_runtime::plan::seconds_to_samples;

// Blocks a render's preparation is sized for.
constexpr std::size_t kRenderMaxBlock = 4096;
// Progress is reported once per this many frames rendered.
constexpr std::uint64_t kProgressFrames = 8192;
// Progress stays at or below this until the render is complete.
constexpr double kProgressCeiling = 0.999;
// The body's share of the expected length in the progress estimate: the
// tail usually adds a little.
constexpr double kProgressBodyScale = 1.02;
// The private engine's settings.
constexpr std::uint64_t kCommandCapacity = 4096;
constexpr float kSwapFadeSeconds = 0.03f;
// Bytes of one sample of the output buffers.
constexpr double kSampleBytes = 4.0;
constexpr double kOutputChannels = 2.0;
constexpr double kBytesPerGiB = 1024.0 * 1024.0 * 1024.0;

// A render that needs more memory than the machine has would end the
// process; it is refused with a message instead.
std::optional<std::string> memory_problem(std::uint64_t frames, std::size_t stems) {
  const double bytes = static_cast<double>(frames) * kOutputChannels * kSampleBytes *
                       (1.0 + static_cast<double>(stems));
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  if (bytes <= static_cast<double>(pages) * static_cast<double>(page_size)) return std::nullopt;
  const double gib = std::ceil(bytes / kBytesPerGiB * 10.0) / 10.0;
  return fmt::format("render needs {} GiB of memory; render a shorter range",
                     tonvel_base::message_number_text(gib));
}

void append(std::vector<float>& to, std::span<const float> from, std::uint64_t skip) {
  to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(skip), from.end());
}

// The name of a stem's strip in the program information.
std::string stem_name(const tonvel_runtime::plan::ProgramInfo& info,
                      const tonvel_runtime::plan::StripId& strip) {
  for (const auto& s : info.strips) {
    if (s.strip.same(strip)) return s.name;
  }
  return {};
}

struct Bounds {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

std::expected<Bounds, RenderError> body_bounds(const RenderSettings& settings,
                                               std::uint64_t end_samples, std::uint32_t rate) {
  if (!settings.range) return Bounds{0, end_samples};
  const auto [start, end] = *settings.range;
  if (!std::isfinite(start) || start < 0.0 || !std::isfinite(end) || !(end > start)) {
    return std::unexpected(InvalidRange{});
  }
  return Bounds{seconds_to_samples(start, rate), seconds_to_samples(end, rate)};
}

}  // namespace

std::string error_text(const RenderError& error) {
  struct Text {
    std::string operator()(const Cancelled&) const { return "render cancelled"; }
    std::string operator()(const TooLong& e) const {
      return fmt::format("render of {} s exceeds the configured maximum duration",
                         tonvel_base::message_number_text(std::round(e.seconds)));
    }
    std::string operator()(const InvalidRange&) const { return "invalid render range"; }
    std::string operator()(const Message& e) const { return e.text; }
  };
  return std::visit(Text{}, error);
}

std::expected<RenderOutput, RenderError> render_with(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    tonvel_runtime::plan::AssetProvider& assets, const RenderSettings& settings,
    const Progress& progress, const std::atomic<bool>& cancel,
    tonvel_runtime::plan::Factory& factory) {
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t rate = graph.sample_rate;
  auto prepared = PreparedProgram::prepare_with(program, graph, rate, kRenderMaxBlock, assets,
                                                settings.prepare, factory);
  if (!prepared) return std::unexpected(Message{prepared.error()});

  RenderOutput out;
  out.stats.info = prepared->info;
  const std::vector<tonvel_runtime::plan::StemTap> taps = prepared->stems;
  const std::uint64_t latency = prepared->latency;

  const auto bounds = body_bounds(settings, prepared->end_samples, rate);
  if (!bounds) return std::unexpected(bounds.error());
  const std::uint64_t body = bounds->end > bounds->start ? bounds->end - bounds->start : 0;
  const std::uint64_t tail = seconds_to_samples(std::fmax(settings.tail_sec, 0.0), rate);
  const double total_seconds = (static_cast<double>(body) + static_cast<double>(tail)) / rate;
  if (total_seconds > settings.max_seconds) return std::unexpected(TooLong{total_seconds});
  if (auto problem = memory_problem(body + tail, taps.size())) {
    return std::unexpected(Message{*problem});
  }

  const std::uint64_t window =
      std::max<std::uint64_t>(seconds_to_samples(std::fmax(settings.silence_sec, 0.0), rate), 1);
  const float threshold = std::pow(10.0f, static_cast<float>(settings.silence_db) / 20.0f);

  tonvel_runtime::engine::EngineConfig config;
  config.command_capacity = kCommandCapacity;
  config.sample_rate = rate;
  config.swap_fade_seconds = kSwapFadeSeconds;
  auto engine = tonvel_runtime::engine::engine(config);
  if (engine.controller.load(std::make_unique<PreparedProgram>(std::move(*prepared)))) {
    return std::unexpected(Message{"engine refused the program"});
  }
  engine.controller.seek_samples(bounds->start);
  engine.controller.play();

  // Room for the longest render (body, whole tail, the chunk that crosses
  // its end) up front: a channel that outgrew its room would be copied whole
  // into a fresh one twice its size. Each stem is as long as the mix, so
  // with stems most of the render's memory is first touched here, chunk by
  // chunk; huge pages spare most of those page faults. Pages never written
  // are never touched.
  const auto room = static_cast<std::size_t>(body + tail + kRenderMaxBlock);
  std::vector<float> left;
  std::vector<float> right;
  reserve_large(left, room);
  reserve_large(right, room);
  std::vector<std::pair<std::vector<float>, std::vector<float>>> stems(taps.size());
  for (auto& [l, r] : stems) {
    reserve_large(l, room);
    reserve_large(r, room);
  }
  if (cancel.load(std::memory_order_relaxed)) return std::unexpected(Cancelled{});

  std::uint64_t rendered = 0;
  std::uint64_t run = 0;
  std::uint64_t next_report = 0;
  bool paused = false;
  bool silence_stop = false;
  auto& processor = engine.processor;
  for (;;) {
    const std::uint64_t n = left.size();
    if (settings.range && !paused && processor.position() >= bounds->end) {
      // Only what still sounds is rendered from here on.
      engine.controller.pause();
      paused = true;
    }
    if (n >= body && run >= window) {
      silence_stop = true;
      break;
    }
    if (n >= body && n >= body + tail) break;

    const auto [chunk_left, chunk_right] = processor.process_chunk();
    const std::uint64_t length = chunk_left.size();
    const std::uint64_t drop = latency > rendered ? std::min(latency - rendered, length) : 0;
    append(left, chunk_left, drop);
    append(right, chunk_right, drop);
    std::uint64_t after_loud = 0;
    bool loud = false;
    for (std::uint64_t k = length; k > drop; --k) {
      if (std::fabs(chunk_left[k - 1]) > threshold || std::fabs(chunk_right[k - 1]) > threshold) {
        loud = true;
        break;
      }
      ++after_loud;
    }
    run = loud ? after_loud : run + after_loud;

    for (std::size_t i = 0; i < taps.size(); ++i) {
      const auto stem = processor.stem_chunk(i);
      if (!stem) continue;
      const std::uint64_t tap_latency = taps[i].latency;
      const std::uint64_t skip =
          tap_latency > rendered ? std::min(tap_latency - rendered, length) : 0;
      append(stems[i].first, stem->first, skip);
      append(stems[i].second, stem->second, skip);
    }
    out.stats.peak_voices = std::max(out.stats.peak_voices, processor.shared().active_voices());

    rendered += length;
    if (rendered >= next_report) {
      const double expected = static_cast<double>(std::max<std::uint64_t>(body, 1)) *
                                  kProgressBodyScale + static_cast<double>(window);
      if (progress) {
        progress(std::fmin(static_cast<double>(left.size()) / expected, kProgressCeiling));
      }
      next_report += kProgressFrames;
    }
    if (cancel.load(std::memory_order_relaxed)) return std::unexpected(Cancelled{});
  }

  const std::uint64_t produced = left.size();
  std::uint64_t frames = body + tail;
  if (silence_stop || tail == 0) {
    frames = std::min(std::max(body, produced - run), body + tail);
  } else {
    out.stats.tail_truncated = true;
  }
  left.resize(frames, 0.0f);
  right.resize(frames, 0.0f);
  out.mix = AudioData::stereo(rate, std::move(left), std::move(right));
  for (std::size_t i = 0; i < taps.size(); ++i) {
    stems[i].first.resize(frames, 0.0f);
    stems[i].second.resize(frames, 0.0f);
    out.stems.push_back(Stem{stem_name(out.stats.info, taps[i].strip),
                             AudioData::stereo(rate, std::move(stems[i].first),
                                               std::move(stems[i].second)),
                             taps[i].strip});
  }
  if (progress) progress(1.0);

  RenderStats& stats = out.stats;
  stats.frames = frames;
  stats.body_frames = body;
  stats.tail_frames = frames > body ? frames - body : 0;
  stats.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  stats.realtime_factor =
      stats.seconds > 0.0 ? static_cast<double>(frames) / rate / stats.seconds : 0.0;
  stats.scrubbed_samples = engine.controller.shared().scrubbed_samples();
  stats.latency_frames = static_cast<std::uint32_t>(latency);
  return out;
}

std::expected<RenderOutput, RenderError> render(const tonvel_ir::music::Program& program,
                                                const tonvel_ir::graph::DspGraph& graph,
                                                tonvel_runtime::plan::AssetProvider& assets,
                                                const RenderSettings& settings,
                                                const Progress& progress,
                                                const std::atomic<bool>& cancel) {
  tonvel_runtime::plan::RegistryFactory factory;
  return render_with(program, graph, assets, settings, progress, cancel, factory);
}

}  // namespace tonvel_render::render
