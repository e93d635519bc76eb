#pragma once
// The rows of the mixer's loudness and engine panel, made from the engine's
// statistics as last read: master loudness, true peak, callback times,
// voices, overruns and (only when any) scrubbed samples.

#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"

namespace tonvel_ui::core {

// Section titles, shown in upper case.
namespace loudness_text {
inline constexpr std::string_view kLoudnessTitle = "Master loudness";
inline constexpr std::string_view kEngineTitle = "Engine";
inline constexpr std::string_view kNote =
    "Measured since playback started. Integrated loudness restarts when the statistics are reset.";
inline constexpr std::string_view kReset = "Reset";
// What the reset button is called for assistive technologies.
inline constexpr std::string_view kResetName = "Reset engine statistics";
}  // namespace loudness_text

// "-14.2 LUFS"; "– LUFS" for a value that is not finite.
std::string lufs_text(double lufs);
// "-0.3 dBTP"; "– dBTP" for a value that is not finite.
std::string true_peak_text(double db);

// A caption and its value, one `Readout` of the panel.
struct LoudnessRow {
  std::string_view caption;
  std::string value;

  bool operator==(const LoudnessRow&) const = default;
};
// The loudness readouts, top to bottom.
std::vector<LoudnessRow> loudness_rows(const tonvel_bridge::EngineStatistics& stats);
// The engine readouts, top to bottom; "Scrubbed samples" only when not 0.
std::vector<LoudnessRow> engine_rows(const tonvel_bridge::EngineStatistics& stats);

}  // namespace tonvel_ui::core
