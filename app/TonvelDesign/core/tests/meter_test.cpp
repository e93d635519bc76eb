/*
 * Checks the meter path from scale to pixels: meter_scale maps decibels onto a bar fraction with a
 * bend at -24 dB and back, MeterLevel turns each engine reading and time step into falling peaks,
 * waiting holds and RMS, and the level meter functions draw those values whole or as separate
 * track and level layers and report the area a change needs repainted. ManualClock supplies the
 * time steps, so every ballistic number is reproducible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/level_meter.hpp"
#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_design/core/meter_scale.hpp"

using namespace tonvel_design::core;
using test_support::ops_of;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(MeterScale, KeyPoints) {
  struct Case {
    double db;
    double fraction;
  };
  // The cases fit two straight pieces: -60 to -24 dB fills the first third, and the 30 dB from -24
  // to +6 the rest, so -12 is 1/3 + 12/30 × 2/3 = 0.6; values outside the range clamp and
  // non-finite ones map to 0.
  const Case cases[] = {{-80, 0},         {-60, 0},          {-42, 1.0 / 6}, {-24, 1.0 / 3},
                        {-12, 0.6},       {-6, 0.7333333333333333},
                        {0, 0.8666666666666667}, {6, 1},     {20, 1},        {kInfinity, 0},
                        {-kInfinity, 0},       {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_NEAR(meter_scale::position(c.db), c.fraction, 1e-15) << c.db;
  // The mid-to-high boundary is the formula's value, one step below 0.8.
  EXPECT_EQ(meter_scale::position(-3), 0.7999999999999999);
  EXPECT_EQ(meter_scale::kMidHigh, 0.7999999999999999);
  EXPECT_EQ(meter_scale::kLowMid, 0.6);
  // -24 dB gives a third from both sides of the bend.
  EXPECT_NEAR((-24.0 + 60) / 108, meter_scale::position(-24), 1e-16);
}

TEST(MeterScale, InverseOfPosition) {
  struct Case {
    double position;
    double db;
  };
  // Positions outside 0 to 1 clamp to the range ends, while NaN passes through as NaN.
  const Case cases[] = {{1.5, 6}, {-0.2, -60}, {0, -60}, {0.6, -12}, {1, 6}, {1.0 / 6, -42}};
  for (const Case& c : cases) EXPECT_NEAR(meter_scale::db(c.position), c.db, 1e-12) << c.position;
  EXPECT_TRUE(std::isnan(meter_scale::db(std::nan(""))));
  for (double d = -59.5; d < 6; d += 0.5)
    EXPECT_NEAR(meter_scale::db(meter_scale::position(d)), d, 1e-9) << d;
}

// The engine's readings arrive at a steady tick; time moves only by hand.
struct ManualClock {
  double now = 0;
  double last = 0;
  // The raw gap goes through meter_step; the late-tick test shows a 2 second gap moving the meter
  // like 0.25 seconds.
  double step() {
    const double dt = meter_step(now - last);
    last = now;
    return dt;
  }
};

TEST(MeterLevel, PeaksFallAndHoldsWaitThenFall) {
  MeterLevel m;
  m.update({1.0f, 0.5f, 0.7f, 0.3f}, 0.25);
  EXPECT_EQ(m.peakLeft, 1.0);
  EXPECT_EQ(m.holdLeft, 1.0);
  EXPECT_EQ(m.rmsLeft, 0.699999988079071);  // the float widened, not smoothed
  ManualClock clock;
  // Each quarter second multiplies the peak by 0.473151, about 6.5 dB, so it falls 26 dB per
  // second; the hold stays for 1.5 seconds and then drops 5 dB per quarter second.
  const double expected_peak[] = {0.473151, 0.223872, 0.105925, 0.050119};
  const double expected_hold[] = {1, 1, 1, 1, 1, 1, 0.562341, 0.316228};
  for (int tick = 0; tick < 8; ++tick) {
    clock.now += 0.25;
    // An empty reading counts as silence, and the RMS values follow it to 0 at once.
    m.update({}, clock.step());
    if (tick < 4) {
      EXPECT_NEAR(m.peakLeft, expected_peak[tick], 1e-6) << tick;
    }
    EXPECT_NEAR(m.holdLeft, expected_hold[tick], 1e-6) << tick;
    EXPECT_DOUBLE_EQ(m.holdAgeLeft, 0.25 * (tick + 1)) << tick;
    EXPECT_EQ(m.rmsLeft, 0);
  }
}

TEST(MeterLevel, ALateTickFallsAsAQuarterSecond) {
  ManualClock clock;
  MeterLevel late;
  late.update({1.0f, 1.0f, 0, 0}, 0);
  clock.now = 2.0;
  // The hold stays because the capped step keeps its age far below the wait.
  late.update({}, clock.step());
  EXPECT_NEAR(late.peakLeft, 0.473151, 1e-6);
  EXPECT_EQ(late.holdLeft, 1.0);
}

TEST(MeterLevel, ALouderReadingRaisesAtOnceAndMatchingRenewsTheHold) {
  MeterLevel m;
  m.update({0.2f, 0, 0, 0}, 1.0 / 30);
  // A reading equal to the hold renews it, so its age never grows.
  for (int i = 0; i < 40; ++i) m.update({0.2f, 0, 0, 0}, 1.0 / 30);
  EXPECT_EQ(m.holdAgeLeft, 0);  // matched every tick
  m.update({0.9f, 0, 0, 0}, 1.0 / 30);
  EXPECT_EQ(m.peakLeft, 0.8999999761581421);
  EXPECT_EQ(m.holdLeft, 0.8999999761581421);
}

TEST(MeterLevel, FallsUntilSilent) {
  MeterLevel m;
  m.update({1.0f, 1.0f, 0, 0}, 0);
  int ticks = 0;
  // The tick cap stops the loop if silent() never becomes true.
  while (!m.silent() && ticks < 1000) {
    m.update({}, 1.0 / 30);
    ++ticks;
  }
  // 100 dB at 26 dB per second: a little under four seconds.
  EXPECT_EQ(ticks, 116);
}

LevelMeterValues both(double peak, double rms, double hold) {
  // Fields in order: peakLeft, peakRight, rmsLeft, rmsRight, holdLeft, holdRight, vertical.
  return {peak, peak, rms, rms, hold, hold, true};
}

TEST(LevelMeter, SilenceDrawsOnlyTheTracks) {
  // A 14 wide vertical meter holds two 6 wide bars at x 0 and 8 with a 2 point gap; silence draws
  // only their wells.
  const auto list = level_meter_display(both(0, 0, 0), 14, 200, Appearance::light);
  const auto fills = ops_of<FillOp>(list);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].shape, (Shape{{0, 0, 6, 200}, ShapeKind::rounded, 1.5}));
  EXPECT_EQ(fills[1].shape, (Shape{{8, 0, 6, 200}, ShapeKind::rounded, 1.5}));
  EXPECT_EQ(fills[0].color, color(ColorToken::well, Appearance::light));
  EXPECT_EQ(level_meter_accessible_value(0, 0), "-\u221E dB");
}

TEST(LevelMeter, FullScalePeakFillsThreeZones) {
  const auto ap = Appearance::dark;
  // Lying flat, 300 long and 14 thick, the bars run along x; the peak zones use opacity 0.55, 0.65
  // and 0.75, and the low zone ends at 0.6 × 300 = 180.
  LevelMeterValues v{1.0, 0, 0, 0, 0, 0, false};
  const auto fills = ops_of<FillOp>(level_meter_display(v, 300, 14, ap));
  // Left: track + low + mid + high; right: track.
  ASSERT_EQ(fills.size(), 5u);
  EXPECT_EQ(fills[1].shape.rect, (RectF{0, 0, 0.6 * 300, 6}));
  EXPECT_EQ(fills[1].color, with_opacity(color(ColorToken::meterLow, ap), 0.55));
  EXPECT_EQ(fills[2].color, with_opacity(color(ColorToken::meterMid, ap), 0.65));
  EXPECT_NEAR(fills[3].shape.rect.x + fills[3].shape.rect.w, 0.8666666666666667 * 300, 1e-9);
  EXPECT_EQ(fills[3].color, with_opacity(color(ColorToken::meterHigh, ap), 0.75));
  EXPECT_EQ(level_meter_accessible_value(1.0, 0.5), "+0.0 dB");
}

TEST(LevelMeter, OverloadFillsTheBarAndHoldsAtTheTop) {
  const auto ap = Appearance::light;
  // An amplitude of 2, about +6.02 dB, lies past the +6 dB top, so the bar fills and the 1.5 thick
  // hold mark sits at y 0.
  const auto fills = ops_of<FillOp>(level_meter_display(both(2.0, 0, 2.0), 14, 100, ap));
  // Per channel: track, three peak zones, hold.
  ASSERT_EQ(fills.size(), 10u);
  EXPECT_EQ(fills[3].shape.rect.y, 0);  // high zone reaches the top
  EXPECT_EQ(fills[4].shape.rect, (RectF{0, 0, 6, 1.5}));
  EXPECT_EQ(fills[4].color, color(ColorToken::meterHigh, ap));
}

TEST(LevelMeter, ZoneBoundaryAndHoldThreshold) {
  const double minus12 = std::pow(10.0, -12.0 / 20);
  // Exactly -12 dB stays in the low zone: track + low (left), track (right).
  EXPECT_EQ(ops_of<FillOp>(level_meter_display({minus12, 0, 0, 0, 0, 0, true}, 14, 100,
                                               Appearance::light))
                .size(),
            3u);
  // -12 dB sits exactly on the low-to-mid fraction 0.6, so only a reading above it adds the mid
  // zone.
  EXPECT_EQ(ops_of<FillOp>(level_meter_display({minus12 * 1.001, 0, 0, 0, 0, 0, true}, 14, 100,
                                               Appearance::light))
                .size(),
            4u);
  const double minus59 = std::pow(10.0, -59.0 / 20);
  const double minus58 = std::pow(10.0, -58.0 / 20);
  EXPECT_EQ(ops_of<FillOp>(level_meter_display({0, 0, 0, 0, minus59, 0, true}, 14, 100,
                                               Appearance::light))
                .size(),
            2u);
  const auto held = ops_of<FillOp>(
      level_meter_display({0, 0, 0, 0, minus58, 0, true}, 14, 100, Appearance::light));
  ASSERT_EQ(held.size(), 3u);
  // -58 dB is 2 dB above the floor on the lower piece, where 36 dB fill a third, so the fraction
  // is 2/108 and the mark's top sits that far above y 100.
  EXPECT_NEAR(held[1].shape.rect.y, 100 - 2.0 / 108 * 100, 1e-9);
  EXPECT_DOUBLE_EQ(held[1].shape.rect.h, 1.5);
  // Near the bottom the mark runs from the floor to the hold.
  const auto low = ops_of<FillOp>(
      level_meter_display({0, 0, 0, 0, minus58, 0, true}, 14, 50, Appearance::light));
  EXPECT_NEAR(low[1].shape.rect.h, 2.0 / 108 * 50, 1e-9);
  EXPECT_NEAR(low[1].shape.rect.y + low[1].shape.rect.h, 50, 1e-9);
  EXPECT_EQ(held[1].color, color(ColorToken::meterLow, Appearance::light));
}

TEST(LevelMeter, RmsDrawsOverPeakAtFullOpacity) {
  // RMS is drawn after the peak, fully opaque and shorter, so both stay visible.
  const auto fills = ops_of<FillOp>(
      level_meter_display({0.2, 0, 0.1, 0, 0, 0, true}, 14, 100, Appearance::light));
  ASSERT_EQ(fills.size(), 4u);  // track, peak low, rms low, right track
  EXPECT_EQ(fills[2].color, color(ColorToken::meterLow, Appearance::light));
  EXPECT_LT(fills[2].shape.rect.h, fills[1].shape.rect.h);
}

TEST(LevelMeter, NoThicknessDrawsNothing) {
  // Widths of 2 and 1 leave no room for bars, so nothing is drawn.
  EXPECT_TRUE(level_meter_display(both(1, 1, 1), 2, 100, Appearance::light).empty());
  EXPECT_TRUE(level_meter_display(both(1, 1, 1), 1, 100, Appearance::light).empty());
}

}  // namespace

TEST(LevelMeter, TracksAndLevelsLayeredDrawTheWholeMeter) {
  const LevelMeterValues v{0.9, 0.3, 0.5, 0.1, 1.0, 0.4, true};
  const auto whole = ops_of<FillOp>(level_meter_display(v, 14, 200, Appearance::dark));
  auto layered = ops_of<FillOp>(level_meter_track_display(true, 14, 200, Appearance::dark));
  ASSERT_EQ(layered.size(), 2u);
  for (const FillOp& track : layered) EXPECT_EQ(track.shape.kind, ShapeKind::rounded);
  const auto levels = ops_of<FillOp>(level_meter_level_display(v, 14, 200, Appearance::dark));
  // The right track lies beside the left bars: drawing both tracks first
  // covers the same pixels as the interleaved order.
  std::vector<FillOp> expected = whole;
  // Only the track wells use the rounded shape here, so dropping rounded fills from the whole list
  // leaves exactly the level ops, in the order level_meter_level_display must match.
  std::erase_if(expected, [](const FillOp& f) { return f.shape.kind == ShapeKind::rounded; });
  ASSERT_EQ(levels.size(), expected.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i].shape.rect, expected[i].shape.rect) << i;
    EXPECT_EQ(levels[i].color, expected[i].color) << i;
  }
  EXPECT_TRUE(level_meter_track_display(true, 2, 200, Appearance::light).empty());
  EXPECT_TRUE(level_meter_level_display(v, 2, 200, Appearance::light).empty());
}

TEST(LevelMeter, ChangedAreaCoversWhatMoved) {
  const auto amp = [](double db) { return std::pow(10.0, db / 20); };
  // f6 and f12 are the heights above the floor, in points of a 100 high bar, of -6 and -12 dB.
  const double f6 = meter_scale::position(-6) * 100;
  const double f12 = meter_scale::position(-12) * 100;
  const LevelMeterValues base{amp(-12), 0, 0, 0, 0, amp(-12), true};
  struct Case {
    const char* name;
    LevelMeterValues before, after;
    double width, height;
    RectF area;
  };
  LevelMeterValues louder = base;
  louder.peakLeft = amp(-6);
  LevelMeterValues right_hold = base;
  right_hold.holdRight = amp(-6);
  LevelMeterValues lying = louder;
  lying.vertical = false;
  LevelMeterValues lying_quiet = base;
  lying_quiet.vertical = false;
  // Unchanged or sub-floor values give an empty rect; a rising peak covers its bar from the old
  // top to the new; a moved hold covers both marks, the old one reaching 1.5 below its top; a
  // change of orientation covers the whole meter.
  const Case cases[] = {
      {"same levels", base, base, 14, 100, {}},
      {"below the floor", {1e-6, 1e-7, 0, 0, 1e-6, 0, true}, {2e-6, 0, 0, 0, 0, 0, true}, 14, 100, {}},
      {"left peak rises", base, louder, 14, 100, {0, 100 - f6, 6, f6 - f12}},
      {"right hold moves, both marks", base, right_hold, 14, 100, {8, 100 - f6, 6, f6 - (f12 - 1.5)}},
      {"lying left peak falls", lying, lying_quiet, 100, 14, {f12, 0, f6 - f12, 6}},
      {"stands up", lying, louder, 14, 100, {0, 0, 14, 100}},
      {"no thickness", base, louder, 2, 100, {}},
  };
  for (const Case& c : cases) {
    const RectF r = level_meter_changed_area(c.before, c.after, c.width, c.height);
    EXPECT_NEAR(r.x, c.area.x, 1e-9) << c.name;
    EXPECT_NEAR(r.y, c.area.y, 1e-9) << c.name;
    EXPECT_NEAR(r.w, c.area.w, 1e-9) << c.name;
    EXPECT_NEAR(r.h, c.area.h, 1e-9) << c.name;
  }
}
