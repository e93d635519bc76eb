#include "tonvel_ui/core/lab_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tonvel_ui::core {
namespace {

using Peaks = std::vector<LabMath::Peak>;
constexpr double kTickInf = std::numeric_limits<double>::infinity();
constexpr float kLevelNaN = std::numeric_limits<float>::quiet_NaN();

// Which bins are taken, in order; where a peak is symmetric its refined
// value is exact too.
TEST(LabMath, TopPeaksPicksLocalMaxima) {
  struct Case {
    const char* what;
    std::vector<float> spectrum;
    std::int64_t count;
    std::int64_t separation;
    std::vector<std::size_t> bins;
  };
  auto with = [](std::initializer_list<std::pair<std::size_t, float>> bins) {
    std::vector<float> s(20, -100);
    for (const auto& [bin, level] : bins) s[bin] = level;
    return s;
  };
  const Case cases[] = {
      {"two bins", {-10, -5}, 5, 1, {}},
      {"a level equal to the floor", with({{5, -90}}), 5, 1, {}},
      {"a count of 0", with({{5, -10}}), 0, 1, {}},
      {"the ends are never peaks", {0, -50, -20, -50, 0}, 5, 1, {2}},
      // Bins 10 and 12 tie; the lower one comes first and 12 is too close.
      {"separation", with({{10, -20}, {11, -30}, {12, -20}}), 5, 3, {10}},
      {"separation met", with({{10, -20}, {11, -30}, {13, -20}}), 5, 3, {10, 13}},
      {"a plateau counts at its last bin", with({{3, -10}, {4, -10}}), 5, 1, {4}},
      {"NaN is never a peak", with({{2, kLevelNaN}}), 5, 1, {}},
      {"strongest first, count obeyed", with({{2, -30}, {5, -10}, {9, -20}}), 2, 1, {5, 9}},
  };
  for (const Case& c : cases) {
    const Peaks peaks = LabMath::top_peaks(c.spectrum, 10, c.count, -90, c.separation);
    ASSERT_EQ(peaks.size(), c.bins.size()) << c.what;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
      EXPECT_LE(std::fabs(peaks[i].hz / 10 - static_cast<double>(c.bins[i])), 0.5) << c.what;
    }
  }
  EXPECT_EQ(LabMath::top_peaks(std::vector<float>{-100, -10, -100}, 10, 1, -90, 1), (Peaks{{10, -10}}));
  EXPECT_EQ(LabMath::top_peaks(with({{5, -10}, {9, -20}}), 10, 5, -90, 1), (Peaks{{50, -10}, {90, -20}}));
}

TEST(LabMath, PeaksAreRefinedByAParabola) {
  // Levels of a parabola with its vertex at bin 4.3, height -10.
  std::vector<float> s(9);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = static_cast<double>(i) - 4.3;
    s[i] = static_cast<float>(-10 - 2 * x * x);
  }
  const Peaks peaks = LabMath::top_peaks(s, 5, 1, -200, 1);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_NEAR(peaks[0].hz, 5 * 4.3, 1e-4);
  EXPECT_NEAR(peaks[0].db, -10, 1e-4);
}

TEST(LabMath, FrequencyTicks) {
  struct Case {
    const char* what;
    double lo;
    double hi;
    bool log;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {"log audio range", 20, 20000, true, {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}},
      {"log from below 1", 0, 12, true, {1, 2, 5, 10}},
      {"log first decade above hi", 500, 400, true, {}},
      {"linear 0 to 100", 0, 100, false, {0, 20, 40, 60, 80, 100}},
      {"linear offset start", 3, 11, false, {3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"linear reversed", 100, 0, false, {}},
      // Bounds that are not finite would never end the decade loop.
      {"log infinite hi", 20, kTickInf, true, {}},
      {"linear NaN lo", std::nan(""), 10, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LabMath::frequency_ticks(c.lo, c.hi, c.log), c.ticks) << c.what;
  // Each tick is computed from the first, not by adding steps up: six
  // additions of 0.1 make 0.6, six times 0.1 is 0.6000000000000001.
  const std::vector<double> tenths = LabMath::frequency_ticks(0, 0.8, false);
  ASSERT_EQ(tenths.size(), 9u);
  EXPECT_EQ(tenths[6], 6 * 0.1);
  // Equal bounds far from 0: the step (1e-9) cannot move the tick, which
  // would otherwise repeat for ever.
  EXPECT_LE(LabMath::frequency_ticks(1e200, 1e200, false).size(), 1u);
}

std::vector<float> sine_wave(std::size_t n, double period) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(std::sin(2 * std::numbers::pi * i / period));
  return s;
}

TEST(LabMath, Period) {
  ASSERT_TRUE(LabMath::period(sine_wave(1000, 100), 0).has_value());
  EXPECT_NEAR(*LabMath::period(sine_wave(1000, 100), 0), 100, 1e-3);
  EXPECT_NEAR(*LabMath::period(sine_wave(1000, 37.5), 0.25f), 37.5, 1e-3);
  EXPECT_EQ(LabMath::period(std::vector<float>{-1, 1, 1, 1}, 0), std::nullopt);  // one crossing
  EXPECT_EQ(LabMath::period(std::vector<float>{1, 1, 1}, 0), std::nullopt);
  EXPECT_EQ(LabMath::period(std::vector<float>{}, 0), std::nullopt);
  // Crossings at 0.5 and 2.5.
  EXPECT_EQ(LabMath::period(std::vector<float>{-1, 1, -1, 1}, 0), 2.0);
  // A sample exactly at the level completes a crossing: at 1.0 and 3.0.
  EXPECT_EQ(LabMath::period(std::vector<float>{-1, 0, -1, 0}, 0), 2.0);
  // The fraction is a float: the crossing at 1/3 of a sample lies at
  // 0.3333333432674408, not 0.3333333333333333.
  EXPECT_EQ(LabMath::period(std::vector<float>{-1, 2, -1, 1}, 0), 2.5 - static_cast<double>(1.0f / 3.0f));
}

TEST(LabMath, Stats) {
  EXPECT_EQ(LabMath::stats(std::vector<float>{}), (LabMath::Stats{0, 0, 0}));
  EXPECT_EQ(LabMath::stats(std::vector<float>{1, -1}), (LabMath::Stats{1, 1, 0}));
  const LabMath::Stats s = LabMath::stats(std::vector<float>{0.5f, 0.5f, -0.25f, 0.25f});
  EXPECT_DOUBLE_EQ(s.peak, 0.5);
  EXPECT_DOUBLE_EQ(s.dc, 0.25);
  EXPECT_DOUBLE_EQ(s.rms, std::sqrt(0.6250 / 4));
}

}  // namespace
}  // namespace tonvel_ui::core
