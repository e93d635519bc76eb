// The offline render: prepares the program as the live engine does, loads it
// into a private engine and pulls chunks from its processor until the body
// and the tail are complete.

#include "tonvel_render/render.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "large_buffer.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_runtime/engine/engine.hpp"
#include "tonvel_runtime/plan/node_threads.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_render::render {

namespace {

using tonvel_runtime::plan::PreparedProgram;
using tonvel_runtime::plan::seconds_to_samples;

// Blocks a render's preparation is sized for.
constexpr std::size_t kRenderMaxBlock = 4096;
// More threads than this rarely help: a mix has only so many strips.
constexpr unsigned kMostRenderThreads = 8;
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

// Chunks of 64 frames rendered in one go on the render's threads.
constexpr std::size_t kRunChunks = tonvel_runtime::plan::NodeThreads::kRunBlocks;
// A run with no range end to stop at.
constexpr std::uint64_t kNoStop = ~std::uint64_t{0};

// Frames handed to a sink at once while rendering: fewer calls, and held
// frames are moved down rarely.
constexpr std::uint64_t kDeliverFrames = 4096;

// The frames of one channel produced but not yet handed on. Frames are
// appended at the end and taken from the front; the front is dropped only
// when it outweighs what is held, so each frame is moved at most once or
// twice.
class Held {
 public:
  void append(std::span<const float> from) { samples_.insert(samples_.end(), from.begin(), from.end()); }
  std::uint64_t size() const { return samples_.size() - first_; }
  // The next `count` frames, zero-extended past what is held.
  std::span<const float> front(std::uint64_t count) {
    if (size() < count) samples_.resize(first_ + count, 0.0f);
    return {samples_.data() + first_, count};
  }
  void drop(std::uint64_t count) {
    first_ += std::min(count, size());
    if (first_ >= size()) {
      samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(first_));
      first_ = 0;
    }
  }

 private:
  std::vector<float> samples_;
  std::size_t first_ = 0;
};

struct HeldStereo {
  Held left;
  Held right;
};

// Hands the first `count` held frames of the mix and every stem to the sink
// and drops them.
[[nodiscard]] std::expected<void, std::string> deliver(RenderSink& sink, HeldStereo& mix,
                                                       std::vector<HeldStereo>& stems, std::vector<StereoSlice>& slices,
                                                       std::uint64_t count) {
  if (count == 0) return {};
  const StereoSlice mix_slice{mix.left.front(count), mix.right.front(count)};
  for (std::size_t i = 0; i < stems.size(); ++i) {
    slices[i] = StereoSlice{stems[i].left.front(count), stems[i].right.front(count)};
  }
  auto written = sink.write(mix_slice, slices);
  mix.left.drop(count);
  mix.right.drop(count);
  for (HeldStereo& stem : stems) {
    stem.left.drop(count);
    stem.right.drop(count);
  }
  return written;
}

// Collects a render into whole channels (render_with).
class Collector : public RenderSink {
 public:
  explicit Collector(RenderOutput& out) : out_(out) {}

  [[nodiscard]] std::expected<void, std::string> begin(std::uint32_t sample_rate, std::span<const StemLabel> stems,
                                                       std::uint64_t max_frames) override {
    if (auto problem = memory_problem(max_frames, stems.size())) return std::unexpected(*problem);
    // Room for the longest render (body, whole tail, the chunk that crosses
    // its end) up front: a channel that outgrew its room would be copied
    // whole into a fresh one twice its size. Each stem is as long as the
    // mix, so with stems most of the render's memory is first touched here,
    // chunk by chunk; huge pages spare most of those page faults. Pages
    // never written are never touched.
    const auto room = static_cast<std::size_t>(max_frames + kRenderMaxBlock);
    out_.mix.sample_rate = sample_rate;
    out_.mix.channels.resize(2);
    for (auto& channel : out_.mix.channels) reserve_large(channel, room);
    for (const StemLabel& label : stems) {
      Stem& stem = out_.stems.emplace_back(Stem{label.name, {}, label.strip});
      stem.audio.sample_rate = sample_rate;
      stem.audio.channels.resize(2);
      for (auto& channel : stem.audio.channels) reserve_large(channel, room);
    }
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> write(const StereoSlice& mix,
                                                       std::span<const StereoSlice> stems) override {
    append(out_.mix, mix);
    for (std::size_t i = 0; i < stems.size(); ++i) append(out_.stems[i].audio, stems[i]);
    return {};
  }

 private:
  static void append(AudioData& audio, const StereoSlice& slice) {
    audio.channels[0].insert(audio.channels[0].end(), slice.left.begin(), slice.left.end());
    audio.channels[1].insert(audio.channels[1].end(), slice.right.begin(), slice.right.end());
  }

  RenderOutput& out_;
};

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

[[nodiscard]] std::expected<Bounds, RenderError> body_bounds(const RenderSettings& settings, std::uint64_t end_samples,
                                                             std::uint32_t rate) {
  if (!settings.range) return Bounds{0, end_samples};
  const auto [start, end] = *settings.range;
  if (!std::isfinite(start) || start < 0.0 || !std::isfinite(end) || !(end > start)) {
    return std::unexpected(InvalidRange{});
  }
  return Bounds{seconds_to_samples(start, rate), seconds_to_samples(end, rate)};
}

}  // namespace

unsigned default_render_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int count = ::sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
  return static_cast<unsigned>(std::clamp(count, 1, static_cast<int>(kMostRenderThreads)));
}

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

std::expected<RenderStats, RenderError> render_to(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    tonvel_runtime::plan::AssetProvider& assets, const RenderSettings& settings,
    const Progress& progress, const std::atomic<bool>& cancel,
    tonvel_runtime::plan::Factory& factory, RenderSink& sink) {
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t rate = graph.sample_rate;
  auto prepared = PreparedProgram::prepare_with(program, graph, rate, kRenderMaxBlock, assets,
                                                settings.prepare, factory);
  if (!prepared) return std::unexpected(Message{prepared.error()});

  RenderStats stats;
  stats.info = prepared->info;
  const std::vector<tonvel_runtime::plan::StemTap> taps = prepared->stems;
  const std::uint64_t latency = prepared->latency;

  const auto bounds = body_bounds(settings, prepared->end_samples, rate);
  if (!bounds) return std::unexpected(bounds.error());
  const std::uint64_t body = bounds->end > bounds->start ? bounds->end - bounds->start : 0;
  const std::uint64_t tail = seconds_to_samples(std::fmax(settings.tail_sec, 0.0), rate);
  const double total_seconds = (static_cast<double>(body) + static_cast<double>(tail)) / rate;
  if (total_seconds > settings.max_seconds) return std::unexpected(TooLong{total_seconds});
  std::vector<StemLabel> labels;
  for (const auto& tap : taps) labels.push_back(StemLabel{stem_name(stats.info, tap.strip), tap.strip});
  if (auto begun = sink.begin(rate, labels, body + tail); !begun) {
    return std::unexpected(Message{begun.error()});
  }

  const std::uint64_t window =
      std::max<std::uint64_t>(seconds_to_samples(std::fmax(settings.silence_sec, 0.0), rate), 1);
  const float threshold = std::pow(10.0f, static_cast<float>(settings.silence_db) / 20.0f);

  // Declared before the engine, which owns the program: the threads must
  // outlive every render of it.
  std::unique_ptr<tonvel_runtime::plan::NodeThreads> threads;
  if (settings.threads > 1) {
    threads = std::make_unique<tonvel_runtime::plan::NodeThreads>(*prepared, settings.threads);
    prepared->node_threads = threads.get();
  }
  // Nobody reads the private engine's meters.
  prepared->meters = false;
  tonvel_runtime::engine::EngineConfig config;
  config.command_capacity = kCommandCapacity;
  config.sample_rate = rate;
  config.swap_fade_seconds = kSwapFadeSeconds;
  config.run_chunks = kRunChunks;
  config.meters = false;
  auto engine = tonvel_runtime::engine::engine(config);
  if (engine.controller.load(std::make_unique<PreparedProgram>(std::move(*prepared)))) {
    return std::unexpected(Message{"engine refused the program"});
  }
  engine.controller.seek_samples(bounds->start);
  engine.controller.play();
  if (cancel.load(std::memory_order_relaxed)) return std::unexpected(Cancelled{});

  // Frames are held until they are known to belong to the result: the body
  // always does, a tail frame once a loud frame follows it. Stems are held
  // as long as the mix, so what is held stays within the silence window.
  HeldStereo mix;
  std::vector<HeldStereo> stems(taps.size());
  std::vector<std::uint64_t> stem_frames(taps.size(), 0);
  std::vector<StereoSlice> slices(taps.size());
  std::uint64_t n = 0;          // mix frames produced
  std::uint64_t delivered = 0;  // frames handed to the sink
  std::uint64_t rendered = 0;
  std::uint64_t run = 0;
  std::uint64_t next_report = 0;
  bool paused = false;
  bool silence_stop = false;
  auto& processor = engine.processor;
  // Chunks rendered together and the next one to take.
  std::size_t chunks = 0;
  std::size_t next_chunk = 0;
  for (;;) {
    if (n >= body && run >= window) {
      silence_stop = true;
      break;
    }
    if (n >= body && n >= body + tail) break;

    if (next_chunk == chunks) {
      if (settings.range && !paused && processor.position() >= bounds->end) {
        // Only what still sounds is rendered from here on.
        engine.controller.pause();
        paused = true;
      }
      // A run stops where the range ends, so the pause falls where it would
      // chunk by chunk.
      const std::uint64_t stop_at = settings.range && !paused ? bounds->end : kNoStop;
      chunks = processor.process_chunks(kRunChunks, stop_at);
      next_chunk = 0;
    }
    const std::size_t chunk = next_chunk++;
    const auto [chunk_left, chunk_right] = processor.run_chunk(chunk);
    const std::uint64_t length = chunk_left.size();
    const std::uint64_t drop = latency > rendered ? std::min(latency - rendered, length) : 0;
    mix.left.append(chunk_left.subspan(drop));
    mix.right.append(chunk_right.subspan(drop));
    n += length - drop;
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
      const auto stem = processor.run_stem_chunk(i, chunk);
      if (!stem) continue;
      const std::uint64_t tap_latency = taps[i].latency;
      const std::uint64_t skip =
          tap_latency > rendered ? std::min(tap_latency - rendered, length) : 0;
      stems[i].left.append(stem->first.subspan(skip));
      stems[i].right.append(stem->second.subspan(skip));
      stem_frames[i] += stem->first.size() - skip;
    }
    stats.peak_voices = std::max(stats.peak_voices, processor.run_voices(chunk));

    // What is certainly part of the result: the body, and the tail up to its
    // last loud frame; stems as far as they have come.
    std::uint64_t settled = std::min({std::max(body, n - run), body + tail, n});
    for (std::uint64_t s : stem_frames) settled = std::min(settled, s);
    if (settled >= delivered + kDeliverFrames) {
      if (auto ok = deliver(sink, mix, stems, slices, settled - delivered); !ok) {
        return std::unexpected(Message{ok.error()});
      }
      delivered = settled;
    }

    rendered += length;
    if (rendered >= next_report) {
      const double expected = static_cast<double>(std::max<std::uint64_t>(body, 1)) *
                                  kProgressBodyScale + static_cast<double>(window);
      if (progress) {
        progress(std::fmin(static_cast<double>(n) / expected, kProgressCeiling));
      }
      next_report += kProgressFrames;
    }
    if (cancel.load(std::memory_order_relaxed)) return std::unexpected(Cancelled{});
  }

  std::uint64_t frames = body + tail;
  if (silence_stop || tail == 0) {
    frames = std::min(std::max(body, n - run), body + tail);
  } else {
    stats.tail_truncated = true;
  }
  if (auto ok = deliver(sink, mix, stems, slices, frames - delivered); !ok) {
    return std::unexpected(Message{ok.error()});
  }
  if (progress) progress(1.0);

  stats.frames = frames;
  stats.body_frames = body;
  stats.tail_frames = frames > body ? frames - body : 0;
  stats.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  stats.realtime_factor =
      stats.seconds > 0.0 ? static_cast<double>(frames) / rate / stats.seconds : 0.0;
  stats.scrubbed_samples = engine.controller.shared().scrubbed_samples();
  stats.latency_frames = static_cast<std::uint32_t>(latency);
  return stats;
}

std::expected<RenderOutput, RenderError> render_with(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    tonvel_runtime::plan::AssetProvider& assets, const RenderSettings& settings,
    const Progress& progress, const std::atomic<bool>& cancel,
    tonvel_runtime::plan::Factory& factory) {
  RenderOutput out;
  Collector collector(out);
  auto stats = render_to(program, graph, assets, settings, progress, cancel, factory, collector);
  if (!stats) return std::unexpected(std::move(stats.error()));
  out.stats = std::move(*stats);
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
