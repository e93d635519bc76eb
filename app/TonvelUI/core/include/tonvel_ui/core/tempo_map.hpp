#pragma once
// The musical time of a compiled timeline as three tables of texts: the
// tempo points, the time-signature changes and the markers, each row ready
// to show, in the timeline's order.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/timeline.hpp"

namespace tonvel_ui::core {

struct TempoTable {
  std::string_view title;
  std::vector<std::string_view> headers;
  // One text per header in each row.
  std::vector<std::vector<std::string>> rows;
};

// Under every table.
inline constexpr std::string_view kTempoNote =
    "Positions are in whole notes from the start. Seconds come from the tempo map; samples are "
    "floor(seconds \u00D7 rate + 0.5).";

// "Tempo", "Time signatures" and "Markers".
std::array<TempoTable, 3> tempo_tables(const tonvel_bridge::Timeline& timeline);

// A beat unit (a fraction of a whole note) as a note value: "1/4" for 0.25,
// "1/5" for 0.2; "0.375" when it is no such fraction.
std::string beat(double beat_unit);

}  // namespace tonvel_ui::core
