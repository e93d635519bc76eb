// The spectrum tool: its running average and peak hold, one redraw from a
// window, and the plot's guides and named peaks.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/spectrum_picture.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"
#include "wavelab_fixtures.hpp"

namespace tonvel_ui::core::spectrum_tests {
namespace {

using td::test_support::ops_of;

TEST(SpectrumAccumulator, TheFirstWindowIsTheAverageAndTheHold) {
  SpectrumAccumulator acc;
  const std::vector<float> s{-10, -250, -200, 0};
  acc.update(s, 5, "k", 0.5, false);
  const std::vector<float> avg = acc.averaged_db();
  EXPECT_NEAR(avg[0], -10, 1e-4);
  // At or below 1e-20 of power the average reads the analysis floor.
  EXPECT_EQ(avg[1], -200.0f);
  EXPECT_EQ(avg[2], -200.0f);
  EXPECT_NEAR(avg[3], 0, 1e-5);
  EXPECT_EQ(acc.hold(), s);
}

TEST(SpectrumAccumulator, AveragesPowerAndIgnoresAWindowAlreadySeen) {
  SpectrumAccumulator acc;
  acc.update(std::vector<float>{-60}, 1, "k", 0.5, false);
  // The same stamp again, even with other levels, changes nothing.
  acc.update(std::vector<float>{0}, 1, "k", 0.5, false);
  EXPECT_NEAR(acc.averaged_db()[0], -60, 1e-4);
  // A power average: half of 1e-6 and 1e-2, not the mean of the dB.
  acc.update(std::vector<float>{-20}, 2, "k", 0.5, false);
  EXPECT_NEAR(acc.averaged_db()[0], -23.0, 0.02);
  // Constant levels stay where they are.
  SpectrumAccumulator steady;
  for (std::uint64_t stamp = 0; stamp < 5; ++stamp) steady.update(std::vector<float>{-42}, stamp, "k", 0.5, false);
  EXPECT_NEAR(steady.averaged_db()[0], -42, 1e-4);
}

TEST(SpectrumAccumulator, AnotherKeyOrLengthStartsAfresh) {
  SpectrumAccumulator acc;
  acc.update(std::vector<float>{-60, -60}, 1, "4096-1-0-A", 0.1, false);
  acc.update(std::vector<float>{-20, -20}, 2, "4096-1-0-B", 0.1, false);
  EXPECT_NEAR(acc.averaged_db()[0], -20, 1e-4);
  // Under a new key the same stamp still counts.
  acc.update(std::vector<float>{-30, -30}, 2, "4096-2-0-B", 0.1, false);
  EXPECT_NEAR(acc.averaged_db()[0], -30, 1e-4);
  acc.update(std::vector<float>{-10, -10, -10}, 3, "4096-2-0-B", 0.1, false);
  EXPECT_EQ(acc.averaged_db().size(), 3u);
  EXPECT_NEAR(acc.averaged_db()[2], -10, 1e-4);
}

TEST(SpectrumAccumulator, HoldKeepsMaximaOnlyWhileHolding) {
  SpectrumAccumulator acc;
  acc.update(std::vector<float>{-40, -40}, 1, "k", 0.5, true);
  acc.update(std::vector<float>{-10, -50}, 2, "k", 0.5, true);
  acc.update(std::vector<float>{-60, -60}, 3, "k", 0.5, true);
  EXPECT_EQ(acc.hold(), (std::vector<float>{-10, -40}));
  acc.reset_hold();
  EXPECT_EQ(acc.hold(), acc.averaged_db());
  acc.update(std::vector<float>{-70, -80}, 4, "k", 0.5, false);
  EXPECT_EQ(acc.hold(), (std::vector<float>{-70, -80}));
}

LabWindow tone_window(std::int64_t frames, double amplitude, std::uint64_t stamp = 0) {
  LabWindow w;
  // 1 kHz at 48 kHz.
  w.left = wavelab_fixtures::sine(frames, 1000.0 / 48000, amplitude);
  w.right = w.left;
  w.stamp = stamp;
  return w;
}

TEST(SpectrumTick, EmptyStatesSayWhetherTheSourceWasSilent) {
  SpectrumAccumulator acc;
  const SpectrumSettings settings;
  EXPECT_FALSE(spectrum_tick(std::nullopt, settings, "t", acc).silent);
  EXPECT_FALSE(spectrum_tick(std::nullopt, settings, "t", acc).frame);
  const SpectrumTick silent = spectrum_tick(tone_window(4096, 0), settings, "t", acc);
  EXPECT_TRUE(silent.silent);
  EXPECT_FALSE(silent.frame);
  // A size the analysis refuses has nothing to show, which is no silence.
  SpectrumSettings odd = settings;
  odd.size = 1000;
  const SpectrumTick refused = spectrum_tick(tone_window(1000, 0.5), odd, "t", acc);
  EXPECT_FALSE(refused.silent);
  EXPECT_FALSE(refused.frame);
}

TEST(SpectrumTick, FindsTheToneAndNamesIt) {
  SpectrumAccumulator acc;
  SpectrumSettings settings;
  settings.channel = 1;
  const SpectrumTick tick = spectrum_tick(tone_window(4096, 0.5), settings, "Rendered master", acc);
  ASSERT_TRUE(tick.frame);
  EXPECT_EQ(tick.frame->averaged.size(), 2049u);
  ASSERT_FALSE(tick.frame->peaks.empty());
  EXPECT_NEAR(tick.frame->peaks[0].hz, 1000, 3);
  // A sine at half scale reads about -6 dBFS on the sine-calibrated scale.
  EXPECT_NEAR(tick.frame->peaks[0].db, -6.02, 0.5);
  EXPECT_EQ(spectrum_key(settings, "Rendered master"), "4096-1-1-Rendered master");
  const std::vector<LabReadout> readouts = spectrum_readouts(*tick.frame);
  ASSERT_FALSE(readouts.empty());
  EXPECT_EQ(readouts[0].caption, "Peak 1");
  EXPECT_NE(readouts[0].value.find(" dBFS · B5"), std::string::npos) << readouts[0].value;
  EXPECT_EQ(spectrum_analysis_line(*tick.frame, settings),
            "4096-point FFT · Hann · 48000 Hz · bin 11.72 Hz · main lobe 46.9 Hz · dBFS, sine-calibrated");
  EXPECT_EQ(spectrum_accessible_value(SpectrumFrame{}), "no peak above the floor");
}

TEST(SpectrumPicture, LevelLinesFollowTheFloor) {
  using V = std::vector<double>;
  EXPECT_EQ(spectrum_level_lines(-150), (V{0, -20, -40, -60, -80, -100, -120, -140}));
  EXPECT_EQ(spectrum_level_lines(-120), (V{0, -20, -40, -60, -80, -100, -120}));
  EXPECT_EQ(spectrum_level_lines(-90), (V{0, -10, -20, -30, -40, -50, -60, -70, -80, -90}));
  EXPECT_EQ(spectrum_level_lines(-60).size(), 7u);
  EXPECT_TRUE(spectrum_level_lines(3).empty());
}

// A flat spectrum at -100 dB with peaks at the given bins.
SpectrumFrame frame_with_peaks(const std::vector<LabMath::Peak>& peaks) {
  SpectrumFrame f;
  f.averaged.assign(2049, -100.0f);
  f.hold = f.averaged;
  f.peaks = peaks;
  f.sample_rate = 48000;
  f.size = 4096;
  return f;
}

TEST(SpectrumPicture, MarksPeaksOnTheAxisAndNamesTheFirstThree) {
  const SpectrumFrame f = frame_with_peaks({{440, -6}, {10, -10}, {880, -12}, {1760, -20}, {3520, -30}});
  SpectrumSettings settings;
  const td::DisplayList list = spectrum_display(f, settings, 854, 426, td::Appearance::light);
  const auto dots = ops_of<td::DotsOp>(list);
  ASSERT_EQ(dots.size(), 1u);
  // 10 Hz lies below the log axis's 20 Hz: no marker, and no label.
  EXPECT_EQ(dots[0].centres.size(), 4u);
  std::vector<std::string> names;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list))
    if (t.text.find(" · ") != std::string::npos) names.push_back(t.text);
  EXPECT_EQ(names, (std::vector<std::string>{"440.0 Hz · A4", "880.0 Hz · A5"}));

  // The plot spans 46 … 846 across; 0 dB at its top (6), -120 at its bottom.
  const double l = std::log(20.0);
  const double x440 = 46 + (std::log(440.0) - l) / (std::log(24000.0) - l) * 800;
  EXPECT_NEAR(dots[0].centres[0].x, x440, 1e-9);
  EXPECT_NEAR(dots[0].centres[0].y, 406 - (1 - -6.0 / -120) * 400, 1e-9);

  // The hold curve is drawn only with peak hold on.
  const std::size_t strokes = ops_of<td::PathStrokeOp>(list).size();
  settings.peak_hold = true;
  EXPECT_EQ(ops_of<td::PathStrokeOp>(spectrum_display(f, settings, 854, 426, td::Appearance::light)).size(),
            strokes + 1);
}

TEST(SpectrumPicture, TheCurveShowsTheStrongestBinOfEachColumn) {
  SpectrumFrame f = frame_with_peaks({});
  // One narrow peak among bins that share a pixel column near the top.
  f.averaged[1500] = -3;
  SpectrumSettings settings;
  settings.log_axis = false;
  const td::DisplayList list = spectrum_display(f, settings, 254, 126, td::Appearance::dark);
  const auto fills = ops_of<td::PathFillOp>(list);
  ASSERT_EQ(fills.size(), 1u);
  double top = 1e9;
  for (const td::PointF& p : fills[0].path.points()) top = std::min(top, p.y);
  // 200 columns over 24 kHz: ten bins per column, and still the peak shows.
  EXPECT_NEAR(top, 106 - (1 - -3.0 / -120) * 100, 1e-9);
}

}  // namespace
}  // namespace tonvel_ui::core::spectrum_tests
