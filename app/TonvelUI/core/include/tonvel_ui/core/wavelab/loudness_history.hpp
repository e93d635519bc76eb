#pragma once
// The loudness history: the momentary and short-term loudness of the
// engine's master, one value per poll of its statistics, over the last
// 60 seconds; the chart that draws them with the integrated loudness, the
// figures beside it, and the texts of the tool.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/lab_readout.hpp"

namespace tonvel_ui::core {

namespace loudness_history_text {
inline constexpr std::string_view kCaption =
    "Master of the engine, K-weighted and gated per ITU-R BS.1770-4. Momentary = 400 ms, short-term = 3 s, "
    "integrated since the last reset. True peak is 4\u00D7 oversampled.";
inline constexpr std::string_view kReset = "Reset";
// What the reset button is called for assistive technologies.
inline constexpr std::string_view kResetName = "Reset loudness history";
inline constexpr std::string_view kCanvasName = "Loudness history";
inline constexpr std::string_view kEmptyTitle = "Not playing";
inline constexpr std::string_view kEmptyMessage = "Loudness is measured on what the engine plays. Press Play.";
inline constexpr std::string_view kEmptySymbol = "speaker.slash";
inline constexpr std::string_view kNote = "Vertical axis in LUFS; one point every 100 ms.";
}  // namespace loudness_history_text

// Seconds between two reads of the statistics, and the points kept: 60 s.
inline constexpr double kLoudnessPollSeconds = 0.1;
inline constexpr std::size_t kLoudnessHistoryPoints = 600;
// The chart's floor; values at or below it leave a gap.
inline constexpr double kLoudnessFloorLufs = -60;

// The two histories, oldest first, always of one length.
struct LoudnessHistory {
  std::vector<double> momentary;
  std::vector<double> short_term;

  // Appends the record's momentary and short-term loudness and keeps the
  // newest 600 of each.
  void record(const tonvel_bridge::EngineStatistics& stats);
  void clear();
};

// The height of a loudness in the plot: 0 LUFS (and above) at its top,
// -60 LUFS at its bottom.
double loudness_y(double lufs, const tonvel_design::core::RectF& plot);

// The plot: the level guides, the time guides from "−60 s" to "now", the
// momentary and the short-term line (the newest value at the right edge,
// 600 values across) and, when measurable, the integrated loudness as a
// dashed line.
tonvel_design::core::DisplayList loudness_chart_display(std::span<const double> momentary,
                                                        std::span<const double> short_term, double integrated,
                                                        double width, double height,
                                                        tonvel_design::core::Appearance appearance);

// The figures beside the chart, top to bottom: momentary, short-term and
// integrated loudness (the three legend rows), true peak and the monitor's
// clamped samples.
std::vector<LabReadout> loudness_figures(const tonvel_bridge::EngineStatistics& stats);
inline constexpr std::size_t kLoudnessLegendRows = 3;

// "integrated -23.0 LUFS, true peak -1.0 dBTP".
std::string loudness_accessible_value(const tonvel_bridge::EngineStatistics& stats);

}  // namespace tonvel_ui::core
