#pragma once
// Controls laid out in rows that fit a width, as a tool bar wraps them when
// the window is too narrow for one row: left to right with a gap between
// them, and a control that would pass the right edge starts the next row.
// Every control stays whole (a control wider than a row takes one of its
// own), so nothing needs to scroll into reach.

#include <span>
#include <vector>

namespace tonvel_ui::core {

struct FlowPlace {
  // From 0, the top row.
  int row = 0;
  // The left edge, from the row's left edge (the padding included).
  double x = 0;

  bool operator==(const FlowPlace&) const = default;
};

// The place of each control of the given widths in rows `width` wide, with
// `padding` at both ends of a row and `gap` between two controls of a row.
std::vector<FlowPlace> flow_rows(std::span<const double> widths, double width, double padding, double gap);

// How many rows the places take: 1 with no control, so that an empty bar
// keeps its height.
int flow_row_count(std::span<const FlowPlace> places);

}  // namespace tonvel_ui::core
