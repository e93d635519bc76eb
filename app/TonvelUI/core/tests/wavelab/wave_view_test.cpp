// The wave editor's view: the peaks, the viewport's arithmetic and gestures,
// and the waveform drawn at each zoom.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_picture.hpp"
#include "tonvel_ui/core/wavelab/wave_peaks.hpp"
#include "tonvel_ui/core/wavelab/wave_viewport.hpp"

namespace tonvel_ui::core::wave_view_tests {
namespace {

using td::test_support::ops_of;

TEST(WavePeaks, BlocksOf256Frames) {
  std::vector<float> ch(600, 0.0f);
  ch[3] = -0.5f;
  ch[255] = 0.75f;
  ch[256] = 0.25f;
  ch[599] = -1;
  const WavePeaks peaks(ch);
  EXPECT_EQ(peaks.lo, (std::vector<float>{-0.5f, 0, -1}));
  EXPECT_EQ(peaks.hi, (std::vector<float>{0.75f, 0.25f, 0}));
  EXPECT_EQ(WavePeaks(std::vector<float>{}).blocks(), 0);
  // A NaN never replaces an extreme, in a whole block or a short last one.
  std::vector<float> odd(256 + 13, 0.25f);
  odd[7] = std::nanf("");
  odd[200] = -0.75f;
  odd[261] = std::nanf("");
  odd[268] = 0.5f;
  const WavePeaks p(odd);
  EXPECT_EQ(p.lo, (std::vector<float>{-0.75f, 0.25f}));
  EXPECT_EQ(p.hi, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(WavePeaks(std::vector<float>(257, 0.1f)).blocks(), 2);
}

TEST(WaveViewport, ZoomStaysWithinItsLimitsAroundThePointer) {
  struct Case {
    std::int64_t n;
    double width;
    double factor;
    double fpp;
  };
  const std::vector<Case> cases{
      // Deepest: twenty points per sample.
      {48000, 1000, 1e9, 0.05},
      // Widest: the whole signal in the width.
      {48000, 1000, 1e-9, 48},
      // A short signal never goes beyond one frame per point.
      {300, 1000, 1e-9, 1},
      // At ten points of width or less the limit counts ten points.
      {48000, 8, 1e-9, 4800},
      {48000, 10, 1e-9, 4800},
      {0, 1000, 1e-9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    WaveViewport v;
    v.zoom(c.factor, 0, c.width, c.n);
    EXPECT_DOUBLE_EQ(v.frames_per_point, c.fpp);
  }
  // The frame under the pointer stays under it.
  WaveViewport v{10000, 10};
  v.zoom(2, 300, 1000, 1'000'000);
  EXPECT_DOUBLE_EQ(v.frames_per_point, 5);
  EXPECT_DOUBLE_EQ(v.start + 300 * v.frames_per_point, 13000);
  // A factor that is no zoom changes nothing.
  v.zoom(std::nan(""), 10, 1000, 1'000'000);
  v.zoom(0, 10, 1000, 1'000'000);
  EXPECT_EQ(v, (WaveViewport{11500, 5}));
}

TEST(WaveViewport, StartIsClampedToTheSignal) {
  const WaveViewport v{0, 10};
  EXPECT_EQ(v.clamp_start(-5, 100, 5000), 0);
  EXPECT_EQ(v.clamp_start(4500, 100, 5000), 4000);
  EXPECT_EQ(v.clamp_start(123.5, 100, 5000), 123.5);
  // A view wider than the signal stays at its start.
  EXPECT_EQ(v.clamp_start(50, 1000, 5000), 0);
  EXPECT_EQ(v.clamp_start(std::nan(""), 100, 5000), 0);
}

TEST(WaveViewport, FramesUnderPositionsRoundAndClamp) {
  const WaveViewport v{10, 0.5};
  EXPECT_EQ(v.frame_at(0, 100), 10);
  EXPECT_EQ(v.frame_at(1, 100), 11);  // 10.5 rounds away from zero
  EXPECT_EQ(v.frame_at(-100, 100), 0);
  EXPECT_EQ(v.frame_at(1000, 100), 100);
}

TEST(WaveViewport, FitOnlyWithSomethingToFitInAWideEnoughView) {
  WaveViewport v{70, 3};
  v.fit(10, 48000);
  v.fit(500, 0);
  EXPECT_EQ(v, (WaveViewport{70, 3}));
  v.fit(500, 48000);
  EXPECT_EQ(v, (WaveViewport{0, 96}));
  v.fit(500, 5);
  EXPECT_EQ(v, (WaveViewport{0, 0.05}));
}

TEST(WaveViewport, WheelPansOrZoomsWithTheModifier) {
  WaveViewport v{1000, 10};
  // A positive delta moves towards earlier frames; the larger delta wins.
  v.scroll(0, 5, false, 0, 100, 100000);
  EXPECT_EQ(v.start, 950);
  v.scroll(-20, 3, false, 0, 100, 100000);
  EXPECT_EQ(v.start, 1150);
  v.scroll(0, 1e6, false, 0, 100, 100000);
  EXPECT_EQ(v.start, 0);
  // Alt+wheel arrives as a horizontal delta: it zooms all the same.
  WaveViewport z{1000, 10};
  z.scroll(50, 0, true, 40, 100, 100000);
  EXPECT_DOUBLE_EQ(z.frames_per_point, 10 / std::exp(0.5));
  EXPECT_NEAR(z.start + 40 * z.frames_per_point, 1400, 1e-9);
  WaveViewport m{1000, 10};
  m.magnify(1, 40, 100, 100000);
  EXPECT_DOUBLE_EQ(m.frames_per_point, 5);
}

TEST(WaveViewport, DraggingSelectsEitherWayAndAClickClears) {
  const WaveViewport v{0, 10};
  WaveDrag drag;
  EXPECT_EQ(drag.moved(50, 20, v, 1000), (FrameRange{200, 500}));
  EXPECT_EQ(drag.moved(50, 80, v, 1000), (FrameRange{500, 800}));
  // Past both ends: clamped to 0 and to n.
  EXPECT_EQ(drag.moved(50, 500, v, 1000), (FrameRange{500, 1000}));
  EXPECT_EQ(drag.moved(50, -30, v, 1000), (FrameRange{0, 500}));
  drag.ended();
  WaveDrag click;
  EXPECT_EQ(click.moved(33, 33, v, 1000), std::nullopt);
}

WaveChannels ramp_channel(std::size_t frames) {
  std::vector<float> ch(frames);
  for (std::size_t i = 0; i < frames; ++i) ch[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.5);
  return {ch};
}

TEST(WaveEditorPicture, SampleViewWithDotsWhenZoomedIn) {
  const WaveChannels ch = ramp_channel(1000);
  const std::vector<WavePeaks> peaks{WavePeaks(ch[0])};
  for (const double fpp : {0.2, 0.5}) {
    SCOPED_TRACE(fpp);
    const WaveEditorPicture picture{&ch, &peaks, {100.5, fpp}, std::nullopt};
    const td::DisplayList list = wave_editor_display(picture, 40, 100, td::Appearance::light);
    const auto strokes = ops_of<td::PathStrokeOp>(list);
    ASSERT_EQ(strokes.size(), 2u);  // centre line and wave
    // Frames 100 … floor(100.5 + 40 × fpp) + 1.
    const std::size_t expected = static_cast<std::size_t>(std::floor(100.5 + 40 * fpp)) + 2 - 100;
    EXPECT_EQ(strokes[1].path.points().size(), expected);
    EXPECT_NEAR(strokes[1].path.points()[0].x, -0.5 / fpp, 1e-12);
    const auto dots = ops_of<td::DotsOp>(list);
    EXPECT_EQ(dots.size(), fpp < 0.25 ? 1u : 0u);
    if (!dots.empty()) {
      EXPECT_EQ(dots[0].diameter, 4);
      EXPECT_EQ(dots[0].centres.size(), expected);
    }
  }
}

TEST(WaveEditorPicture, ColumnsFromSamplesAndFromPeaks) {
  WaveChannels ch{std::vector<float>(2'000'000, 0.0f)};
  ch[0][150'000] = 0.99f;
  ch[0][1'500'000] = -1.0f;
  const std::vector<WavePeaks> peaks{WavePeaks(ch[0])};
  // 100 frames per point: each column is read from the samples.
  const WaveEditorPicture near{&ch, &peaks, {149'950, 100}, std::nullopt};
  const auto strokes = ops_of<td::PathStrokeOp>(wave_editor_display(near, 20, 104, td::Appearance::dark));
  ASSERT_EQ(strokes.size(), 2u);  // 0.99 reaches no clip mark
  const auto& pts = strokes[1].path.points();
  ASSERT_EQ(pts.size(), 40u);
  // Lane centre 52, half-height 50: column 0 covers frames 149950 … 150050.
  EXPECT_NEAR(pts[0].y, 52 - 50 * static_cast<double>(0.99f), 1e-9);
  EXPECT_EQ(pts[0].x, 0.5);

  // 1000 frames per point: the peaks are read, and full scale is marked at
  // the top of the lane whichever side clipped.
  const WaveEditorPicture far{&ch, &peaks, {1'495'000, 1000}, std::nullopt};
  const auto far_strokes = ops_of<td::PathStrokeOp>(wave_editor_display(far, 20, 104, td::Appearance::dark));
  ASSERT_EQ(far_strokes.size(), 3u);
  const auto& clip = far_strokes[2];
  EXPECT_EQ(clip.color, td::color(td::ColorToken::meterHigh, td::Appearance::dark));
  // Neighbouring columns share a frame (and here a block): both mark it.
  EXPECT_EQ(clip.path.points(), (std::vector<td::PointF>{{4.5, 1}, {4.5, 5}, {5.5, 1}, {5.5, 5}}));

  // The peaks stand in for the samples: without them the same columns read
  // the samples, with them a block's extremes.
  WaveChannels spiky{std::vector<float>(4096, 0.0f)};
  spiky[0][600] = 0.5f;
  const std::vector<WavePeaks> spiky_peaks{WavePeaks(spiky[0])};
  const WaveEditorPicture blocks{&spiky, &spiky_peaks, {0, 512}, std::nullopt};
  const auto b = ops_of<td::PathStrokeOp>(wave_editor_display(blocks, 4, 104, td::Appearance::dark));
  EXPECT_NEAR(b[1].path.points()[0].y, 52 - 50 * 0.5, 1e-9);
}

TEST(WaveEditorPicture, LanesAndTheSelectionBand) {
  const WaveChannels two{std::vector<float>(100, 0.0f), std::vector<float>(100, 0.0f)};
  const WaveEditorPicture picture{&two, nullptr, {0, 2}, FrameRange{10, 11}};
  const td::DisplayList list = wave_editor_display(picture, 50, 200, td::Appearance::light);
  const auto fills = ops_of<td::FillOp>(list);
  ASSERT_EQ(fills.size(), 2u);
  // Narrower than a point, still a point wide.
  EXPECT_EQ(fills[1].shape.rect, (td::RectF{5, 0, 1, 200}));
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  // Two lanes of half the height, left on top, each with its centre line.
  ASSERT_EQ(strokes.size(), 4u);
  EXPECT_EQ(strokes[0].path.points()[0].y, 50);
  EXPECT_EQ(strokes[2].path.points()[0].y, 150);
}

}  // namespace
}  // namespace tonvel_ui::core::wave_view_tests
