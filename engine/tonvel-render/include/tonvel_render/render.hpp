#pragma once
// The offline render: a compiled program and its mixing graph turned into
// finished audio faster than real time, by the real-time engine's own
// processor driven chunk by chunk on the calling thread.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_render/audio_data.hpp"
#include "tonvel_runtime/plan/asset.hpp"
#include "tonvel_runtime/plan/factory.hpp"
#include "tonvel_runtime/plan/info.hpp"
#include "tonvel_runtime/plan/options.hpp"

namespace tonvel_render::render {

struct RenderSettings {
  // Start and end in seconds; absent renders the whole program.
  std::optional<std::pair<double, double>> range;
  tonvel_runtime::plan::PrepareOptions prepare;
  // Longest tail after the body, in seconds (negative counts as 0).
  double tail_sec = 30.0;
  // A frame with both samples at or below this level (dBFS) is silent.
  double silence_db = -90.0;
  // This much silence ends the tail early, in seconds (at least one frame).
  double silence_sec = 0.25;
  // Longest body plus tail accepted, in seconds.
  double max_seconds = 21600.0;
  // Threads that render the mixer's strips side by side; the output is the
  // same for any number.
  unsigned threads = 1;
};

// The threads a render should use on this machine: the processors this
// process may run on, at most eight.
unsigned default_render_threads();

struct Stem {
  // The strip's name in the program information; empty when not listed.
  std::string name;
  AudioData audio;
  tonvel_runtime::plan::StripId strip;
};

struct RenderStats {
  tonvel_runtime::plan::ProgramInfo info;
  std::uint64_t frames = 0;
  std::uint64_t body_frames = 0;
  std::uint64_t tail_frames = 0;
  // Wall-clock time of the whole call, preparation included.
  double seconds = 0.0;
  double realtime_factor = 0.0;
  std::uint64_t scrubbed_samples = 0;
  // The graph's latency, skipped at the start of the mix.
  std::uint32_t latency_frames = 0;
  std::uint32_t peak_voices = 0;
  // The tail reached its longest before the silence window was seen.
  bool tail_truncated = false;
};

struct RenderOutput {
  AudioData mix;
  // One per stem tap of the prepared program, in its order.
  std::vector<Stem> stems;
  RenderStats stats;
};

struct Cancelled {};
struct TooLong {
  // Body plus tail.
  double seconds = 0.0;
};
struct InvalidRange {};
struct Message {
  std::string text;
};

using RenderError = std::variant<Cancelled, TooLong, InvalidRange, Message>;

// The error's text as shown to the user.
std::string error_text(const RenderError& error);

// Called on the rendering thread with the fraction done (below 1 until the
// render is complete).
using Progress = std::function<void(double)>;

[[nodiscard]] std::expected<RenderOutput, RenderError> render_with(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    tonvel_runtime::plan::AssetProvider& assets, const RenderSettings& settings, const Progress& progress,
    const std::atomic<bool>& cancel, tonvel_runtime::plan::Factory& factory);

// Two channels of one piece of a streaming render.
struct StereoSlice {
  std::span<const float> left;
  std::span<const float> right;
};

// A stem as a streaming render announces it, before its audio.
struct StemLabel {
  std::string name;
  tonvel_runtime::plan::StripId strip;
};

// Where a streaming render puts its audio, in order, a piece at a time:
// each piece carries the same frames of the mix and of every stem, and the
// pieces add up to the finished length exactly (latency skipped, the tail's
// trailing silence cut, stems zero-extended to the mix). A failure stops the
// render with its text.
class RenderSink {
 public:
  virtual ~RenderSink() = default;
  // Before the first piece: the rate, the stems in the order of their
  // pieces, and the most frames the render can produce.
  [[nodiscard]] virtual std::expected<void, std::string> begin(std::uint32_t sample_rate,
                                                               std::span<const StemLabel> stems,
                                                               std::uint64_t max_frames) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> write(const StereoSlice& mix,
                                                               std::span<const StereoSlice> stems) = 0;
};

// The render of render_with, handed to `sink` as it is made instead of
// collected: memory stays the same whatever the piece's length. The stats
// are those render_with reports.
[[nodiscard]] std::expected<RenderStats, RenderError> render_to(
    const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph,
    tonvel_runtime::plan::AssetProvider& assets, const RenderSettings& settings, const Progress& progress,
    const std::atomic<bool>& cancel, tonvel_runtime::plan::Factory& factory, RenderSink& sink);

// render_with the library's RegistryFactory.
[[nodiscard]] std::expected<RenderOutput, RenderError> render(const tonvel_ir::music::Program& program,
                                                              const tonvel_ir::graph::DspGraph& graph,
                                                              tonvel_runtime::plan::AssetProvider& assets,
                                                              const RenderSettings& settings, const Progress& progress,
                                                              const std::atomic<bool>& cancel);

}  // namespace tonvel_render::render
