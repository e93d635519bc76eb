// Controls wrapped into rows that fit a width.

#include <gtest/gtest.h>

#include <vector>

#include "tonvel_ui/core/flow_rows.hpp"

namespace tonvel_ui::core {
namespace {

// Padding 10 at each end and a gap of 14 on a 300-wide row. For widths 100 and 166, the second
// control starts at 10 + 100 + 14 = 124 and ends at 290, which is exactly 300 − 10, so it stays on
// row 0. A width of 167 ends at 291 and wraps.
TEST(FlowRows, ControlsWrapWholeIntoRowsThatFit) {
  struct Case {
    const char* what;
    std::vector<double> widths;
    double width;
    std::vector<FlowPlace> places;
    int rows;
  };
  // Padding 10 at both ends, a gap of 14.
  const std::vector<Case> cases{
      {"nothing: one empty row", {}, 300, {}, 1},
      {"all in one row", {100, 50}, 300, {{0, 10}, {0, 124}}, 1},
      {"the right padding reached exactly", {100, 166}, 300, {{0, 10}, {0, 124}}, 1},
      {"one point over moves the control down", {100, 167}, 300, {{0, 10}, {1, 10}}, 2},
      {"a row starts again at the padding", {200, 200, 60, 200}, 300, {{0, 10}, {1, 10}, {1, 224}, {2, 10}}, 3},
      {"wider than a row: a row of its own", {50, 400, 50}, 300, {{0, 10}, {1, 10}, {2, 10}}, 3},
  };
  for (const Case& c : cases) {
    const std::vector<FlowPlace> places = flow_rows(c.widths, c.width, 10, 14);
    EXPECT_EQ(places, c.places) << c.what;
    // The row count is taken from the places alone, and the empty case still counts as one row.
    EXPECT_EQ(flow_row_count(places), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace tonvel_ui::core
