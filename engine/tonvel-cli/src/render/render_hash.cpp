/*
 * Fingerprints a program's sound. It builds the graph at a fixed rate, renders a short prefix with
 * no assets and no cancellation, and folds every output sample into a 64-bit hash.
 */
#include "tonvel_cli/render/render_hash.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "tonvel_cli/render/no_assets.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_render/render.hpp"

namespace tonvel_cli {
namespace {

constexpr std::uint32_t kHashRate = 48000;
// A quarter of a second at most keeps the check cheap for long pieces.
constexpr double kShortest = 0.05;
constexpr double kLongest = 0.25;
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

}  // namespace

std::expected<std::uint64_t, std::string> render_hash(const tonvel_ir::music::Program& program) {
  auto graph = tonvel_driver::build_graph(program, kHashRate);
  if (!graph) return std::unexpected(std::move(graph.error()));
  namespace rr = tonvel_render::render;
  rr::RenderSettings settings;
  // The length is clamped to [0.05, 0.25]: a 0.01 s piece renders 0.05 s, a 0.1 s piece 0.1 s, and
  // a 2 s piece 0.25 s.
  settings.range = std::pair(0.0, std::fmin(std::fmax(program.stats.duration_sec, kShortest), kLongest));
  NoAssets assets;
  // This flag is never set, so the render cannot be cancelled; progress callbacks are ignored.
  const std::atomic<bool> never{false};
  auto output = rr::render(program, *graph, assets, settings, [](double) {}, never);
  if (!output) return std::unexpected(rr::error_text(output.error()));
  std::uint64_t hash = kFnvOffset;
  for (const auto& channel : output->mix.channels) {
    for (float sample : channel) {
      // FNV-1a order, xor then multiply, over each sample's exact 32-bit pattern instead of byte
      // by byte. As a result, 0.0 and -0.0 hash differently.
      hash ^= std::bit_cast<std::uint32_t>(sample);
      hash *= kFnvPrime;
    }
  }
  return hash;
}

}  // namespace tonvel_cli
