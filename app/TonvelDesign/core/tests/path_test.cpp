#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core {
namespace {

using Verb = Path::Verb;

TEST(RoundedRectPath, CornersAreQuarterCirclesWithinTheRect) {
  Path path;
  path.add_rounded_rect({10, 20, 40, 8}, 3);
  const std::vector<Verb> want{Verb::move, Verb::line, Verb::cubic, Verb::line, Verb::cubic,
                               Verb::line, Verb::cubic, Verb::line, Verb::cubic, Verb::close};
  EXPECT_EQ(path.verbs(), want);
  const auto& p = path.points();
  EXPECT_EQ(p.front(), (PointF{13, 20}));
  // The first corner ends 3 below the top on the right edge; every point,
  // handles included, stays inside the rectangle.
  EXPECT_EQ(p[4], (PointF{50, 23}));
  for (const PointF& q : p) {
    EXPECT_GE(q.x, 10);
    EXPECT_LE(q.x, 50);
    EXPECT_GE(q.y, 20);
    EXPECT_LE(q.y, 28);
  }
  // The curve's midpoint lies on the circle of radius 3 round (47, 23).
  const PointF a = p[1], c1 = p[2], c2 = p[3], b = p[4];
  const double mx = (a.x + 3 * c1.x + 3 * c2.x + b.x) / 8;
  const double my = (a.y + 3 * c1.y + 3 * c2.y + b.y) / 8;
  EXPECT_NEAR(std::hypot(mx - 47, my - 23), 3, 1e-3);
}

TEST(RoundedRectPath, RadiusIsLimitedToHalfTheShorterSide) {
  Path thin;
  thin.add_rounded_rect({0, 0, 1.5, 8}, 1);
  EXPECT_EQ(thin.points().front(), (PointF{0.75, 0}));
  // No radius, or a rectangle without area: a plain rectangle.
  for (const double radius : {0.0, -2.0, std::nan("")}) {
    Path plain;
    plain.add_rounded_rect({0, 0, 4, 4}, radius);
    EXPECT_EQ(plain.verbs().size(), 5u);
  }
}

}  // namespace
}  // namespace tonvel_design::core
