#pragma once
// The texts of the engine load panel beside the graph table: the engine's
// measured callback times, missed deadlines, voices and sample clean-ups,
// as the latest statistics record holds them. The panel only reads; it
// keeps no history and resets nothing.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"

namespace tonvel_ui::core {

inline constexpr std::string_view kEngineLoadTitle = "Engine (measured)";
inline constexpr std::string_view kEngineLoadNote =
    "Times are measured inside the callback with two clock reads and collected in 5 \u00B5s buckets; "
    "percentiles are upper bounds of their bucket.";
inline constexpr std::string_view kEngineLoadIdle = "No callback has run for this document yet. Press Play.";

// The captions of the readouts, in order.
inline constexpr std::array<std::string_view, 7> kEngineLoadCaptions{
    "Callbacks",         "Callback time mean", "p50 / p95 / p99",           "Maximum",
    "Missed deadlines", "Voices now / peak",  "Scrubbed / clamped samples",
};

struct EngineLoadReadout {
  std::string_view caption;
  std::string value;

  bool operator==(const EngineLoadReadout&) const = default;
};

// The seven readouts, when the engine plays this document's program
// (`owns_engine`) and at least one callback has run; otherwise none, and
// the panel says kEngineLoadIdle. A time that is not finite reads "–".
std::optional<std::vector<EngineLoadReadout>> engine_load_readouts(bool owns_engine,
                                                                   const tonvel_bridge::EngineStatistics& stats);

}  // namespace tonvel_ui::core
