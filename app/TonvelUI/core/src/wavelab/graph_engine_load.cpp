/*
 * Turns engine statistics into caption and value rows for a load readout, or gives none when the
 * engine is not owned or no callback has been counted. Timing values pass through
 * engine_load_micros so a non-finite figure shows as a dash. Values pair with kEngineLoadCaptions
 * by index, so the value array must keep the captions' order.
 */
#include "tonvel_ui/core/wavelab/graph_engine_load.hpp"

#include <cmath>
#include <fmt/format.h>

#include "tonvel_design/core/format.hpp"

namespace tonvel_ui::core {

namespace {

// A statistics record may carry NaN or ∞ (a clock that misbehaved); those
// read as a dash rather than "nan ms".
std::string engine_load_micros(double us) {
  return std::isfinite(us) ? tonvel_design::core::format::micros(us) : std::string("\u2013");
}

}  // namespace

std::optional<std::vector<EngineLoadReadout>> engine_load_readouts(bool owns_engine,
                                                                   const tonvel_bridge::EngineStatistics& stats) {
  // Zero callbacks gives none rather than a table of zeros.
  if (!owns_engine || stats.callbacks == 0) return std::nullopt;
  // The initialisers are positional: each must sit at the index of its caption in
  // kEngineLoadCaptions.
  const std::array<std::string, kEngineLoadCaptions.size()> values{
      fmt::format("{}", stats.callbacks),
      engine_load_micros(stats.mean_micros),
      engine_load_micros(stats.p50_micros) + " / " + engine_load_micros(stats.p95_micros) + " / " +
          engine_load_micros(stats.p99_micros),
      engine_load_micros(stats.max_micros),
      fmt::format("{}", stats.overruns),
      fmt::format("{} / {}", stats.active_voices, stats.peak_voices),
      fmt::format("{} / {}", stats.scrubbed_samples, stats.clamped_samples),
  };
  std::vector<EngineLoadReadout> rows;
  rows.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) rows.push_back({kEngineLoadCaptions[i], values[i]});
  return rows;
}

}  // namespace tonvel_ui::core
