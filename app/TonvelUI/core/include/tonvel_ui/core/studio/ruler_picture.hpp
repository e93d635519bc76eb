#pragma once
// The timeline's ruler as a display list: the cycle range, bar lines with
// their numbers (thinned so that labels lie at least 46 points apart on
// average), beat ticks when beats lie more than 14 points apart, markers
// with their names, and second ticks from 60 points per second on. Only the
// bars from 30 s before the visible start to the first one after its end
// are visited, so its cost follows the width, not the piece.

#include <optional>
#include <utility>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_project/studio_state.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

// The cycle range the ruler shades: only while the cycle is on and both
// bounds are stored with the start before the end.
std::optional<std::pair<double, double>> ruler_cycle(const tonvel_project::StudioState& studio);

// The ruler of `width` × 26 points (the playhead is drawn over it apart).
tonvel_design::core::DisplayList ruler_display(const tonvel_bridge::Timeline& timeline,
                                               std::optional<std::pair<double, double>> cycle, const TimeAxis& axis,
                                               double width, tonvel_design::core::Appearance appearance);

}  // namespace tonvel_ui::core
