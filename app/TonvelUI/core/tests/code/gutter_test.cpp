/*
 * Tests the line-number gutter. gutter_display_list turns a GutterInput into design draw
 * operations, given visible lines as {number, y, height}, the view height, the font size, the
 * caret's line and per-line severity markers. The result is a background fill, one right-aligned
 * number per line, a dot per marker on a visible line, and a one-point separator on the right
 * edge.
 */
#include "tonvel_ui/core/code/gutter.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/system_colors.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::core {
namespace {

namespace design = tonvel_design::core;
using Severity = tonvel_bridge::DiagnosticSeverity;

using design::test_support::ops_of;

// These cases fit max(9, font size - 2): 14 gives 12, and 4 is held at the floor of 9.
TEST(Gutter, NumberSizeFollowsTheEditorsFont) {
  EXPECT_EQ(gutter_number_size(10), 9);
  EXPECT_EQ(gutter_number_size(13), 11);
  EXPECT_EQ(gutter_number_size(14), 12);
  EXPECT_EQ(gutter_number_size(4), 9);
}

TEST(Gutter, NumbersDotsAndSeparator) {
  GutterInput input;
  input.lines = {{11, 0, 16}, {12, 16, 16}, {13, 32, 20}};
  input.height = 300;
  input.font_size = 14;
  input.current_line = 12;
  input.markers = {{11, Severity::Warning}, {13, Severity::Error}, {40, Severity::Info}};
  const design::Appearance ap = design::Appearance::dark;
  const design::DisplayList list = gutter_display_list(input, ap);

  const auto texts = ops_of<design::TextOp>(list);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].text, "12");
  EXPECT_EQ(texts[1].align, design::TextAlign::trailing);
  EXPECT_EQ(texts[1].box, (design::RectF{0, 16, 44, 16}));  // right edge 8 points in from 52
  EXPECT_EQ(texts[1].font.size, 12);
  // Only the caret's line is in the label colour.
  EXPECT_EQ(texts[1].color, design::color(design::ColorToken::text, ap));
  EXPECT_EQ(texts[0].color, design::color(design::ColorToken::textTertiary, ap));
  EXPECT_EQ(texts[2].color, design::color(design::ColorToken::textTertiary, ap));

  const auto fills = ops_of<design::FillOp>(list);
  ASSERT_EQ(fills.size(), 4u);  // background, two dots, separator
  EXPECT_EQ(fills[0].shape.rect, (design::RectF{0, 0, 52, 300}));
  EXPECT_EQ(fills[1].shape.rect, (design::RectF{6, 5, 6, 6}));   // centred on line 11
  EXPECT_EQ(fills[1].color, design::system_colors::orange.dark);
  EXPECT_EQ(fills[2].shape.rect, (design::RectF{6, 39, 6, 6}));  // line 13, 20 points high
  EXPECT_EQ(fills[2].color, design::system_colors::red.dark);
  // The separator takes the gutter's last point column, from 51 to 52, over the full height.
  EXPECT_EQ(fills[3].shape.rect, (design::RectF{51, 0, 1, 300}));
}

TEST(Gutter, SeverityColours) {
  EXPECT_EQ(severity_color(Severity::Error).light, design::system_colors::red.light);
  EXPECT_EQ(severity_color(Severity::Warning).light, design::system_colors::orange.light);
  EXPECT_EQ(severity_color(Severity::Info).light, design::system_colors::blue.light);
  EXPECT_EQ(severity_color(Severity::Hint).light, design::system_colors::blue.light);
}

}  // namespace
}  // namespace tonvel_ui::core
