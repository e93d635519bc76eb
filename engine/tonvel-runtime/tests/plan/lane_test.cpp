// Automation lanes: values between points by curve, holding before the
// first and after the last point, and relocation of the cursor.

#include "tonvel_runtime/plan/lane.hpp"

#include <gtest/gtest.h>

#include <cmath>


namespace tonvel_runtime::plan {
namespace {

using tonvel_ir::music::Curve;

Lane lane_of(std::vector<LanePoint> points) {
  Lane l;
  l.points = std::move(points);
  return l;
}

TEST(LaneValue, CurvesBetweenPoints) {
  struct Case {
    Curve curve;
    float from;
    float to;
    std::uint64_t t;
    float expected;
  };
  const Case cases[] = {
      {Curve::Step, 1.0f, 5.0f, 50, 1.0f},
      {Curve::Linear, 1.0f, 5.0f, 50, 3.0f},
      {Curve::Linear, 1.0f, 5.0f, 25, 2.0f},
      {Curve::Exponential, 1.0f, 4.0f, 50, 2.0f},
      {Curve::Exponential, -2.0f, -8.0f, 50, -4.0f},
      // Through zero or from zero: linear instead.
      {Curve::Exponential, -1.0f, 1.0f, 50, 0.0f},
      {Curve::Exponential, 0.0f, 4.0f, 25, 1.0f},
  };
  for (const Case& c : cases) {
    Lane l = lane_of({{100, c.from, Curve::Linear}, {200, c.to, c.curve}});
    EXPECT_FLOAT_EQ(l.value_at(100 + c.t), c.expected) << static_cast<int>(c.curve) << " " << c.t;
  }
}

TEST(LaneValue, HoldsOutsideItsPointsAndRelocates) {
  Lane l = lane_of({{100, 1.0f, Curve::Linear}, {200, 3.0f, Curve::Linear}, {200, 7.0f, Curve::Step}});
  EXPECT_EQ(l.value_at(0), 1.0f);  // before the first point
  EXPECT_EQ(l.value_at(100), 1.0f);
  EXPECT_EQ(l.value_at(150), 2.0f);
  // Two points at one time: the later one is in force from there on.
  EXPECT_EQ(l.value_at(200), 7.0f);
  EXPECT_EQ(l.value_at(1000000), 7.0f);
  EXPECT_EQ(l.cursor, 2u);
  // Cursors only move forward while rendering; locate moves them back.
  EXPECT_EQ(l.value_at(150), 7.0f);
  l.locate(150);
  EXPECT_EQ(l.cursor, 0u);
  EXPECT_EQ(l.value_at(150), 2.0f);
  l.locate(0);
  EXPECT_EQ(l.cursor, 0u);

  Lane single = lane_of({{480, -6.0f, Curve::Exponential}});
  for (std::uint64_t t : {0u, 480u, 96000u}) EXPECT_EQ(single.value_at(t), -6.0f) << t;
}

}  // namespace
}  // namespace tonvel_runtime::plan
