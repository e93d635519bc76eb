/*
 * Places controls of the given widths left to right from the padding, moving to a new row when one
 * would cross the right padding, and counts the rows used.
 */
#include "tonvel_ui/core/flow_rows.hpp"

namespace tonvel_ui::core {

std::vector<FlowPlace> flow_rows(std::span<const double> widths, double width, double padding, double gap) {
  std::vector<FlowPlace> places;
  places.reserve(widths.size());
  const double right = width - padding;
  int row = 0;
  double x = padding;
  bool row_empty = true;
  for (const double w : widths) {
    // The first control of a row stays there, whatever its width.
    if (!row_empty && x + w > right) {
      ++row;
      x = padding;
      row_empty = true;
    }
    places.push_back({row, x});
    x += w + gap;
    row_empty = false;
  }
  return places;
}

// No places still counts as one row.
int flow_row_count(std::span<const FlowPlace> places) { return places.empty() ? 1 : places.back().row + 1; }

}  // namespace tonvel_ui::core
