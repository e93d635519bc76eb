#pragma once
// The render adapter: a compiled program turned into audio files on disk
// (the mix, and one file per mixer strip when stems are asked for), with the
// caller's progress report and cancellation, normalisation, and the levels
// of every written file. Serves the session's render export and the
// command-line tool.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_render/levels.hpp"
#include "tonvel_render/render.hpp"
#include "tonvel_runtime/plan/asset.hpp"

namespace tonvel_driver {

struct RenderRequest {
  std::filesystem::path path;
  // "wav", "aif" or "aiff", "flac"; exact.
  std::string format = "wav";
  // 16, 24 or 32 for integers; 64 picks 64-bit float when `float_samples`.
  std::uint32_t bit_depth = 24;
  bool float_samples = false;
  std::uint32_t sample_rate = 48000;
  std::optional<double> start_sec;
  std::optional<double> end_sec;
  bool tail = true;
  bool dither = true;
  // "none", "peak" or "lufs"; anything else is refused before rendering.
  std::string normalize = "none";
  std::optional<double> target;
  bool stems = false;
  bool overwrite = false;
};

struct RenderedFile {
  std::filesystem::path path;
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  double peak_db = -200.0;
  double true_peak_db = -200.0;
  double lufs = -200.0;
};

struct RenderOutcome {
  // The mix first, then the stems in strip order; empty when cancelled.
  std::vector<RenderedFile> files;
  bool cancelled = false;
};

using RenderProgress = std::function<void(double)>;
using RenderCancelled = std::function<bool()>;

// Runs on the caller's thread; `progress` and `cancelled` are called from it.
// Files written before a failure after rendering stay on disk.
[[nodiscard]] std::expected<RenderOutcome, std::string> render(const tonvel_ir::music::Program& program,
                                                               tonvel_runtime::plan::AssetProvider& assets,
                                                               const RenderRequest& request,
                                                               const RenderProgress& progress,
                                                               const RenderCancelled& cancelled);

// The loudness target the request names, its target clamped to the mode's
// range (peak -60 to 0 dBTP, default -1; lufs -60 to -5 LUFS, default -16),
// nothing for "none", or the refusal of an unknown mode. Callers check a
// request with it before they do any work.
[[nodiscard]] std::expected<std::optional<tonvel_render::render::NormalizeTarget>, std::string> normalize_target(
    const RenderRequest& request);

// Multiplies every stem sample by 10^(gain_db/20).
void scale_stems(std::vector<tonvel_render::render::Stem>& stems, double gain_db);

// The file's object, keys in byte order; levels that are not finite as -200.0.
void write_rendered_file(tonvel_base::JsonWriter& w, const RenderedFile& file);

}  // namespace tonvel_driver
