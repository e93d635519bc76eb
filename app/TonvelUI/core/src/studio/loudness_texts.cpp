/*
 * Turns engine statistics into label and value rows for the loudness and engine panels, writing
 * loudness readings with one decimal and their unit.
 */
#include "tonvel_ui/core/studio/loudness_texts.hpp"

#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

namespace {
std::string one_decimal_or_dash(double v, const char* unit) {
  // A NaN or infinite reading shows as a dash with its unit, for example "– LUFS".
  return (std::isfinite(v) ? tonvel_base::fixed_number_text(v, 1) : std::string("–")) + unit;
}
}  // namespace

std::string lufs_text(double lufs) { return one_decimal_or_dash(lufs, " LUFS"); }
std::string true_peak_text(double db) { return one_decimal_or_dash(db, " dBTP"); }

// The rows keep this order: the three loudness windows from shortest to integrated, then true
// peak.
std::vector<LoudnessRow> loudness_rows(const tonvel_bridge::EngineStatistics& stats) {
  return {
      {"Momentary (400 ms)", lufs_text(stats.lufs_momentary)},
      {"Short-term (3 s)", lufs_text(stats.lufs_short_term)},
      {"Integrated", lufs_text(stats.lufs_integrated)},
      {"True peak", true_peak_text(stats.true_peak_db)},
  };
}

std::vector<LoudnessRow> engine_rows(const tonvel_bridge::EngineStatistics& stats) {
  namespace format = td::format;
  std::vector<LoudnessRow> rows{
      {"Callback p50 / p99 / max", format::micros(stats.p50_micros) + " / " + format::micros(stats.p99_micros) +
                                       " / " + format::micros(stats.max_micros)},
      {"Voices now / peak", std::to_string(stats.active_voices) + " / " + std::to_string(stats.peak_voices)},
      {"Overruns", std::to_string(stats.overruns)},
  };
  // The scrubbed-samples row appears only once some samples have been scrubbed.
  if (stats.scrubbed_samples != 0) rows.push_back({"Scrubbed samples", std::to_string(stats.scrubbed_samples)});
  return rows;
}

}  // namespace tonvel_ui::core
