#pragma once
// The bar and beat grid of the time views: how far apart the bars of a
// timeline lie on average, and which of them a thinned grid draws. The
// ruler and the lanes both thin their bar lines by this stride, each with
// its own least distance between the lines drawn.

#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

// The mean bar length in seconds: from the first bar to the last over the
// gaps between them; 2 s when there are fewer than two bars.
double mean_bar_length(std::span<const tonvel_bridge::TimelineBar> bars);

// One bar in k is drawn so that the lines drawn lie at least `least`
// points apart on average, when a bar takes `bar_points` points; at least 1.
std::int64_t bar_stride(double least, double bar_points);

// Whether bar `number` (1 for the first) is one of every k-th, counting
// from the first.
bool on_stride(std::int64_t number, std::int64_t k);

// The grid's lines are 1 point wide; one at x from `top` to `bottom` is the
// rectangle a butt-capped stroke of it covers.
void add_grid_line(std::vector<tonvel_design::core::RectF>& lines, double x, double top, double bottom);

}  // namespace tonvel_ui::core
