/*
 * Checks the fader and pan controls as pure functions of their inputs: the fader taper between
 * decibels and a 0–1 position, drag, key and adjust steps, accessible text, and the display lists
 * both controls emit, read op by op through ops_of. Expected values are fixed tables, so a changed
 * curve, step or coordinate fails a named case.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/fader.hpp"
#include "tonvel_design/core/pan.hpp"

using namespace tonvel_design::core;
using test_support::ops_of;

namespace {

constexpr FaderRange kMixer{-60, 12};

TEST(FaderTaper, PositionsOfTheMixerRange) {
  struct Case {
    double db;
    double position;
  };
  // Below -60 and above +12 the position clamps to 0 and 1; from 0 dB up the taper is linear,
  // 0.125 per 6 dB over the top quarter.
  const Case cases[] = {{-70, 0},      {-60, 0},       {-40, 0.0669}, {-20, 0.3074}, {-12, 0.4590},
                        {-6, 0.5948},  {0, 0.75},      {6, 0.875},    {12, 1},       {30, 1}};
  for (const Case& c : cases) EXPECT_NEAR(fader::taper(c.db, kMixer), c.position, 5e-5) << c.db;
}

TEST(FaderTaper, InverseRoundsToATenth) {
  struct Case {
    double position;
    double db;
  };
  // level() clamps positions outside 0 to 1 and rounds to a tenth; the jump from -60 at 0.0005 to
  // -57.7 at 0.0006 shows how steep the bottom of the curve is.
  const Case cases[] = {{0.1, -36.0},  {0.25, -23.6}, {0.5, -10.1}, {0.6, -5.8},
                        {0.75, 0},     {0.875, 6},    {1, 12},      {1.5, 12},
                        {0, -60},      {-3, -60},     {0.0005, -60}, {0.0006, -57.7}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(fader::level(c.position, kMixer), c.db) << c.position;
  // Near the bottom the curve is too flat for tenths to survive the trip.
  for (double d = -50; d <= 12; d += 0.1) {
    // Rounding each step undoes the drift that repeatedly adding 0.1 builds up in d.
    const double tenth = std::round(d * 10) / 10;
    EXPECT_NEAR(fader::level(fader::taper(tenth, kMixer), kMixer), tenth, 0.10001) << tenth;
  }
}

TEST(FaderTaper, TinyUpperEnd) {
  // A top at, just above or below 0 dB gives the same positions, so a tiny upper end does not
  // squash the travel above unity.
  for (double upper : {0.0, 0.0005, -1.0}) {
    const FaderRange r{-60, upper};
    EXPECT_DOUBLE_EQ(fader::taper(0, r), 0.75);
    EXPECT_DOUBLE_EQ(fader::taper(0.0005, r), 0.875);
    EXPECT_DOUBLE_EQ(fader::taper(3, r), 1.0);
  }
}

TEST(FaderDrag, RelativeWithAndWithoutFineMode) {
  const double start = fader::taper(0, kMixer);
  // A delta of -10 over 200 points of travel moves the position from 0.75 to 0.8, which the linear
  // top quarter reads as 0.05 / 0.25 × 12 = 2.4 dB; fine mode gives 0.5 dB for the same delta.
  EXPECT_DOUBLE_EQ(fader::drag_level(start, -10, 200, false, kMixer), 2.4);
  EXPECT_DOUBLE_EQ(fader::drag_level(start, -10, 200, true, kMixer), 0.5);
  EXPECT_DOUBLE_EQ(fader::drag_level(start, -5000, 200, false, kMixer), 12);
  EXPECT_DOUBLE_EQ(fader::drag_level(start, 5000, 200, false, kMixer), -60);
  // A press without movement writes the level through the taper and back.
  EXPECT_DOUBLE_EQ(fader::drag_level(fader::taper(-6.04, kMixer), 0, 200, false, kMixer), -6.0);
  EXPECT_DOUBLE_EQ(fader::drag_level(fader::taper(-80, kMixer), 0, 200, false, kMixer), -60);
  // Travel is the height less 22, but never below 1: 222 gives 200, while 22 and 10 both give 1.
  EXPECT_EQ(fader::travel(22), 1);
  EXPECT_EQ(fader::travel(10), 1);
  EXPECT_EQ(fader::travel(222), 200);
}

TEST(FaderKeys, StepsAreClampedNotRounded) {
  EXPECT_DOUBLE_EQ(fader::key_level(11.8, true, false, kMixer), 12);
  EXPECT_DOUBLE_EQ(fader::key_level(-60, false, true, kMixer), -60);
  // A 0.5 dB step, or 0.1 dB in fine mode, keeps the hundredths of -6.04 instead of snapping to a
  // tenth.
  EXPECT_DOUBLE_EQ(fader::key_level(-6.04, true, false, kMixer), -5.54);
  EXPECT_DOUBLE_EQ(fader::key_level(-6.04, true, true, kMixer), -5.94);
  EXPECT_DOUBLE_EQ(fader::adjust_level(11.5, true, kMixer), 12);
  EXPECT_DOUBLE_EQ(fader::adjust_level(-3, false, kMixer), -4);
}

TEST(FaderAccessibility, ValueIsSilenceAtTheLowerEnd) {
  EXPECT_EQ(fader::accessible_value(-60, kMixer), "-\u221E dB");
  EXPECT_EQ(fader::accessible_value(-75, kMixer), "-\u221E dB");
  EXPECT_EQ(fader::accessible_value(-6, kMixer), "-6.0 dB");
}

TEST(FaderDrawing, CapAtTheTaperAndFocusBorder) {
  const auto ap = Appearance::light;
  const auto list = fader::display(0, kMixer, 28, 222, false, ap);
  const auto fills = ops_of<FillOp>(list);
  ASSERT_EQ(fills.size(), 5u);  // track, unity mark, shadow, cap, centre line
  EXPECT_EQ(fills[0].shape, (Shape{{12, 11, 4, 200}, ShapeKind::rounded, 2}));
  // The unity mark sits at y 61 = 11 + (1 − 0.75) × 200: the track starts at 11 and its 200 points
  // match travel(222).
  EXPECT_EQ(fills[1].shape.rect, (RectF{7, 61, 14, 1}));
  EXPECT_EQ(fills[3].shape.rect, (RectF{1, 50, 26, 22}));  // centre on the unity mark
  EXPECT_EQ(fills[4].shape.rect, (RectF{1, 60, 26, 2}));
  EXPECT_EQ(fills[2].color, hex(0, 0.18));
  const auto border = ops_of<StrokeOp>(list);
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].width, 1);
  EXPECT_EQ(border[0].color, color(ColorToken::hairline, ap));
  const auto focused = ops_of<StrokeOp>(fader::display(0, kMixer, 28, 222, true, ap));
  EXPECT_EQ(focused[0].width, 1.5);
  EXPECT_EQ(focused[0].color, color(ColorToken::accent, ap));
}

TEST(PanText, Table) {
  struct Case {
    double pan;
    const char* text;
  };
  // 0.004 is 0.4 percent and reads C, while 0.005, 0.125 and -0.015 round up in size to R1, R13
  // and L2.
  const Case cases[] = {{0, "C"},      {0.004, "C"},     {-0.004, "C"},  {0.005, "R1"},
                        {-0.5, "L50"}, {1, "R100"},      {-1, "L100"},   {0.125, "R13"},
                        {-0.015, "L2"}, {std::nan(""), "C"}};
  for (const Case& c : cases) EXPECT_EQ(pan::text(c.pan), c.text) << c.pan;
}

TEST(PanDrag, DetentRoundingAndEnds) {
  const double width = 106;  // C = 53, reach 50
  // 0.03 off centre snaps to 0 while 0.05 keeps its value; other values round to hundredths, 0.333
  // to 0.33, and clamp at ±1.
  EXPECT_EQ(pan::drag_value(53 + 0.03 * 50, width), 0.0);
  EXPECT_EQ(pan::drag_value(53 + 0.05 * 50, width), 0.05);
  EXPECT_EQ(pan::drag_value(53 - 0.05 * 50, width), -0.05);
  EXPECT_EQ(pan::drag_value(53 + 0.333 * 50, width), 0.33);
  EXPECT_EQ(pan::drag_value(500, width), 1.0);
  EXPECT_EQ(pan::drag_value(-500, width), -1.0);
}

TEST(PanDrag, NoTravelIgnoresTheDrag) {
  // These cases fit a reach of width / 2 − 3, which is 50 for 106 and nothing for widths up to 6.
  for (double width : {0.0, 4.0, 6.0}) EXPECT_FALSE(pan::drag_value(2, width).has_value()) << width;
  EXPECT_TRUE(pan::drag_value(2, 6.5).has_value());
}

TEST(PanKeys, StepsAreClamped) {
  // Keys step by 0.05 and adjust steps by 0.1, both clamped to ±1.
  EXPECT_DOUBLE_EQ(pan::key_value(0.98, true), 1);
  EXPECT_DOUBLE_EQ(pan::key_value(-1, false), -1);
  EXPECT_DOUBLE_EQ(pan::key_value(0, true), 0.05);
  EXPECT_DOUBLE_EQ(pan::adjust_value(0.95, true), 1);
  EXPECT_DOUBLE_EQ(pan::adjust_value(0, false), -0.1);
}

TEST(PanDrawing, FillRunsFromTheCentreToTheKnob) {
  const auto ap = Appearance::dark;
  const auto list = pan::display(-0.5, 106, 12, false, ap);
  const auto fills = ops_of<FillOp>(list);
  ASSERT_EQ(fills.size(), 4u);
  // At -0.5 the knob is 25 points left of centre 53, so the fill spans 28 to 53, and the 3 wide
  // knob capsule centres on 28.
  EXPECT_EQ(fills[1].shape.rect, (RectF{28, 0, 25, 12}));
  EXPECT_EQ(fills[1].color, with_opacity(color(ColorToken::accent, ap), 0.55));
  EXPECT_EQ(fills[2].shape.rect, (RectF{53, 0, 1, 12}));
  EXPECT_EQ(fills[3].shape, (Shape{{26.5, 0, 3, 12}, ShapeKind::capsule}));
  // Everything but the border is clipped to the capsule.
  EXPECT_TRUE(std::holds_alternative<PushClipOp>(list.front()));
  EXPECT_TRUE(std::holds_alternative<StrokeOp>(list.back()));
  EXPECT_EQ(ops_of<StrokeOp>(pan::display(0, 106, 12, true, ap))[0].color,
            color(ColorToken::accent, ap));
}

}  // namespace
