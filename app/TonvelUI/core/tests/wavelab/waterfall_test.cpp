// The 3D waterfall: its level grid, data equality, camera and matrices, the
// vertex buffers, the strongest point, the read-outs and the frame timing.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_ui/core/wavelab/waterfall_camera.hpp"
#include "tonvel_ui/core/wavelab/waterfall_data.hpp"
#include "tonvel_ui/core/wavelab/waterfall_mesh.hpp"
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"
#include "wavelab_fixtures.hpp"

namespace tonvel_ui::core::waterfall_tests {
namespace {

// Column k of a history holds the level -k in every bin, so a row shows
// which column it came from.
SpectrumHistory numbered_history(std::int64_t capacity, std::int64_t columns, std::size_t bins = 1025) {
  SpectrumHistory h(capacity);
  for (std::int64_t k = 0; k < columns; ++k) h.push(std::vector<float>(bins, -static_cast<float>(k)));
  return h;
}

float level_of(float db, double floor) { return static_cast<float>(1.0 - std::fmax(db, floor) / floor); }

TEST(WaterfallLevels, TheNewestSlicesOldestFirst) {
  struct Case {
    std::int64_t capacity;
    std::int64_t stored;
    std::int64_t slices;
    std::size_t rows;
    float first_db;
  };
  // 40 stored of 64 asked; 64 of 160 stored; a ring that has wrapped.
  for (const Case c : {Case{160, 40, 64, 40, 0}, Case{160, 160, 64, 64, -96}, Case{50, 130, 64, 50, -80}}) {
    SCOPED_TRACE(c.stored);
    const SpectrumHistory h = numbered_history(c.capacity, c.stored);
    const auto rows = WaterfallBuilder::levels(h, 2048, 48000, c.slices, 8, 0, 24000, false, -200);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front()[0], level_of(c.first_db, -200));
    EXPECT_EQ(rows.back()[0], level_of(-static_cast<float>(c.stored - 1), -200));
  }
  const SpectrumHistory h = numbered_history(8, 3);
  EXPECT_TRUE(WaterfallBuilder::levels(h, 2048, 48000, 0, 8, 0, 24000, false, -90).empty());
  EXPECT_TRUE(WaterfallBuilder::levels(h, 2048, 48000, -5, 8, 0, 24000, false, -90).empty());
  EXPECT_TRUE(WaterfallBuilder::levels(h, 0, 48000, 5, 8, 0, 24000, false, -90).empty());
  EXPECT_TRUE(WaterfallBuilder::levels(SpectrumHistory(8), 2048, 48000, 5, 8, 0, 24000, false, -90).empty());
  const auto no_points = WaterfallBuilder::levels(h, 2048, 48000, 5, 0, 0, 24000, false, -90);
  ASSERT_EQ(no_points.size(), 3u);
  EXPECT_TRUE(no_points[0].empty());
}

// A single loud bin in a quiet column: which points see it.
std::vector<std::size_t> points_seeing(std::size_t bin, bool log, double lo) {
  SpectrumHistory h(1);
  std::vector<float> column(1025, -200.0f);
  column[bin] = 0;
  h.push(column);
  const auto rows = WaterfallBuilder::levels(h, 2048, 48000, 1, 256, lo, 24000, log, -90);
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < rows[0].size(); ++k)
    if (rows[0][k] == 1.0f) out.push_back(k);
  return out;
}

TEST(WaterfallLevels, PointsReadTheBinsOfTheirBand) {
  // Linear, 0 … 24 kHz, 256 points, 23.4375 Hz per bin: point 0 reads bins
  // 0 … 4, point 255 bins 1020 … 1024.
  using P = std::vector<std::size_t>;
  EXPECT_EQ(points_seeing(0, false, 0), (P{0}));
  EXPECT_EQ(points_seeing(4, false, 0), (P{0, 1}));
  EXPECT_EQ(points_seeing(5, false, 0), (P{1}));
  EXPECT_EQ(points_seeing(1020, false, 0), (P{254, 255}));
  EXPECT_EQ(points_seeing(1024, false, 0), (P{255}));
  // Logarithmic from 40 Hz the low points are narrower than a bin and
  // repeat it.
  EXPECT_GT(points_seeing(2, true, 40).size(), 3u);
}

TEST(WaterfallLevels, NormalisedInDoubleAndNaNNeverWins) {
  SpectrumHistory h(2);
  std::vector<float> column(1025, -200.0f);
  column[0] = std::nanf("");
  column[1] = 3;
  column[10] = std::nanf("");
  h.push(column);
  const auto rows = WaterfallBuilder::levels(h, 2048, 48000, 1, 256, 0, 24000, false, -60);
  // +3 dB over a floor of -60 reads 1.05; -200 and NaN read 0.
  EXPECT_EQ(rows[0][0], static_cast<float>(1.0 - 3.0 / -60.0));
  EXPECT_EQ(rows[0][2], 0.0f);
  EXPECT_EQ(rows[0][100], 0.0f);
  // A floor at or above 0 dB counts as -1 dB.
  const auto folded = WaterfallBuilder::levels(h, 2048, 48000, 1, 256, 0, 24000, false, 0);
  EXPECT_TRUE(std::isfinite(folded[0][0]));
}

TEST(WaterfallData, EqualityDecidesUploadsAndNaNForcesOne) {
  WaterfallData a{{{0.1f, 0.2f}}, std::nullopt, ColorMap::viridis, 0, 1};
  WaterfallData b = a;
  EXPECT_EQ(a, b);
  b.selected = 0;
  EXPECT_NE(a, b);
  b = a;
  b.clip_high = 0.9f;
  EXPECT_NE(a, b);
  b = a;
  b.map = ColorMap::magma;
  EXPECT_NE(a, b);
  a.levels[0][1] = std::nanf("");
  const WaterfallData same = a;
  EXPECT_NE(a, same);
}

TEST(WaterfallData, TheToolsDataKeepsItsClipsApartAndItsSliceInRange) {
  const std::vector<std::vector<float>> rows(3, std::vector<float>(4, 0.5f));
  const WaterfallData d = waterfall_data(rows, 2, "nothing", 0.5, 0.2);
  EXPECT_EQ(d.selected, 2);
  EXPECT_EQ(d.map, ColorMap::viridis);
  EXPECT_EQ(d.clip_high, static_cast<float>(0.55));
  EXPECT_EQ(waterfall_data(rows, 3, "gray", 0, 1).selected, std::nullopt);
  EXPECT_EQ(waterfall_data(rows, -1, "gray", 0, 1).selected, std::nullopt);
  EXPECT_EQ(waterfall_data(rows, 1.7, "gray", 0, 1).map, ColorMap::gray);
  EXPECT_EQ(waterfall_data(rows, 1.7, "gray", 0, 1).selected, 1);
}

TEST(WaterfallCamera, InputMovesItWithinItsBounds) {
  WaterfallCamera c;
  c.drag(100, 0);
  EXPECT_FLOAT_EQ(c.yaw, -0.55f - 0.8f);
  c.drag(0, 1e6);
  EXPECT_EQ(c.pitch, 1.45f);
  c.drag(0, -1e6);
  EXPECT_EQ(c.pitch, 0.03f);
  c.wheel(1e6);
  EXPECT_EQ(c.distance, 1.2f);
  c.wheel(-1e6);
  EXPECT_EQ(c.distance, 8.0f);

  WaterfallCamera keys;
  for (int i = 0; i < 30; ++i) keys.key(WaterfallKey::up);
  EXPECT_EQ(keys.pitch, 1.45f);
  for (int i = 0; i < 30; ++i) keys.key(WaterfallKey::down);
  EXPECT_EQ(keys.pitch, 0.03f);
  keys.key(WaterfallKey::left);
  keys.key(WaterfallKey::left);
  keys.key(WaterfallKey::right);
  EXPECT_FLOAT_EQ(keys.yaw, -0.55f - 0.08f);
}

TEST(WaterfallCamera, TheInitialEyeStandsInFrontLeftAndAbove) {
  const Vec3 eye = WaterfallCamera{}.eye();
  EXPECT_NEAR(eye[0], 0.5 + 2.6 * std::sin(-0.55) * std::cos(0.42), 1e-5);
  EXPECT_NEAR(eye[1], 0.3 + 2.6 * std::sin(0.42), 1e-5);
  EXPECT_NEAR(eye[2], 0.5 + 2.6 * std::cos(-0.55) * std::cos(0.42), 1e-5);
  EXPECT_LT(eye[0], 0.5f);
  EXPECT_GT(eye[2], 1.0f);
}

TEST(WaterfallCamera, MatricesInSinglePrecision) {
  // Looking down -z from (0, 0, 5) at the origin: the view only moves the
  // eye back.
  const Mat4 view = look_at({0, 0, 5}, {0, 0, 0});
  const Mat4 identity_moved{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
  EXPECT_EQ(view, identity_moved);

  // The projection's columns show in mvp when the view is that same one.
  WaterfallCamera straight{0, 0, 1};
  const Mat4 m = waterfall_mvp(straight, 2.0f);
  // The eye at (0.5, 0.3, 1.5) looking at (0.5, 0.3, 0.5): view = translate.
  EXPECT_FLOAT_EQ(m[0], 2.5404789f / 2);
  EXPECT_FLOAT_EQ(m[5], 2.5404789f);
  EXPECT_FLOAT_EQ(m[10], -1.001001f);
  EXPECT_FLOAT_EQ(m[11], -1);
  EXPECT_FLOAT_EQ(m[15], 1.5f);
  // The target lands at the centre of the clip space, in front of the eye.
  const float tx = m[0] * 0.5f + m[4] * 0.3f + m[8] * 0.5f + m[12];
  const float tw = m[3] * 0.5f + m[7] * 0.3f + m[11] * 0.5f + m[15];
  EXPECT_NEAR(tx, 0, 1e-6);
  EXPECT_NEAR(tw, 1, 1e-6);

  EXPECT_EQ(waterfall_aspect(800, 0), 800.0f);
  EXPECT_EQ(waterfall_aspect(0.5, 200), 1.0f / 200);
}

TEST(WaterfallMesh, TheGridIsNinetyVertices) {
  const std::vector<WaterfallVertex> grid = waterfall_grid();
  ASSERT_EQ(grid.size(), kWaterfallGridVertices);
  EXPECT_EQ(grid.size() * sizeof(WaterfallVertex), 2880u);
  for (const WaterfallVertex& v : grid) {
    EXPECT_EQ(v.color, (std::array<float, 4>{1, 1, 1, 0.16f}));
    EXPECT_EQ(v.position[3], 1.0f);
  }
  // The first segment runs along the floor from the back; the last up the
  // left wall's top line.
  EXPECT_EQ(grid[0].position, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(grid[1].position, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(grid[89].position, (std::array<float, 4>{0, 1, 1, 1}));
}

TEST(WaterfallMesh, StripsFadeFromBackToFrontAndClip) {
  WaterfallData d{{{0.0f, 0.5f, 1.0f}, {0.2f, std::nanf(""), 2.0f}, {0.7f}}, 1, ColorMap::viridis, 0.2f, 0.7f};
  const WaterfallMesh mesh = waterfall_mesh(d);
  ASSERT_EQ(mesh.strips.size(), 3u);
  EXPECT_EQ(mesh.strips[1], (WaterfallStrip{3, 3}));
  // A single value is not drawn.
  EXPECT_FALSE(mesh.strips[2].drawn());
  const WaterfallVertex& oldest = mesh.vertices[0];
  EXPECT_EQ(oldest.position, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(oldest.color[3], 0.35f);
  // 0.5 lies 0.6 of the way between the clips.
  EXPECT_FLOAT_EQ(mesh.vertices[1].position[1], (0.5f - 0.2f) / 0.5f);
  const MapColor c = color_map_rgb(ColorMap::viridis, (0.5f - 0.2f) / 0.5f);
  EXPECT_NEAR(mesh.vertices[1].color[0], c.r, 1e-6);
  EXPECT_EQ(mesh.vertices[2].position, (std::array<float, 4>{1, 1, 0, 1}));
  // The selected row is opaque white; its NaN sits on the floor.
  EXPECT_EQ(mesh.vertices[4].color, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(mesh.vertices[4].position[1], 0.0f);
  EXPECT_EQ(mesh.vertices[4].position[2], 0.5f);
  // The newest row in front, opaque; its one value at x = 0.
  EXPECT_EQ(mesh.vertices[6].position, (std::array<float, 4>{0, 1, 1, 1}));
  EXPECT_FLOAT_EQ(mesh.vertices[6].color[3], 1.0f);

  // Clips that cross lay every line on the floor in the first colour.
  d.clip_low = 0.8f;
  d.clip_high = 0.8f;
  d.selected.reset();
  for (const WaterfallVertex& v : waterfall_mesh(d).vertices) {
    EXPECT_EQ(v.position[1], 0.0f);
    EXPECT_EQ(v.color[0], static_cast<float>(0.267));
  }
  // One row stands in front at full opacity.
  const WaterfallMesh single = waterfall_mesh({{{0.3f, 0.4f}}, std::nullopt, ColorMap::gray, 0, 1});
  EXPECT_EQ(single.vertices[0].position[2], 1.0f);
  EXPECT_FLOAT_EQ(single.vertices[0].color[3], 1.0f);
  EXPECT_TRUE(waterfall_mesh({}).vertices.empty());
}

TEST(WaterfallTool, StrongestPointAtItsBandsCentre) {
  std::vector<float> row(256, 0.1f);
  row[100] = 0.9f;
  row[200] = 0.9f;
  const WaterfallPeak linear = waterfall_strongest(row, 0, 24000, false);
  EXPECT_DOUBLE_EQ(linear.hz, 100.5 / 256 * 24000);
  EXPECT_FLOAT_EQ(static_cast<float>(linear.level), 0.9f);
  const WaterfallPeak log = waterfall_strongest(row, 40, 24000, true);
  EXPECT_NEAR(log.hz, std::exp(std::log(40.0) + 100.5 / 256 * (std::log(24000.0) - std::log(40.0))), 1e-9);
  EXPECT_EQ(waterfall_strongest({}, 0, 24000, false), (WaterfallPeak{0, 0}));
  EXPECT_DOUBLE_EQ(waterfall_strongest({0.4f}, 0, 100, false).hz, 50);
  EXPECT_DOUBLE_EQ(waterfall_strongest({std::nanf(""), 0.2f}, 0, 100, false).hz, 75);
}

TEST(WaterfallTool, ReadoutLines) {
  WaterfallSettings settings;
  EXPECT_EQ(waterfall_hop(settings.size), 1024);
  EXPECT_EQ(waterfall_range_text(-90, 0.5, 1), "-45 … 0 dB");
  EXPECT_EQ(waterfall_range_text(-90, 0.5, 0.2), "-45 … -40 dB");
  EXPECT_EQ(waterfall_range_text(-90, 0.05, 1), "-85 … 0 dB");
  EXPECT_EQ(waterfall_clip_accessible_value(-90, 0.2), "-72 decibels");
  EXPECT_EQ(waterfall_slice_accessible_value(-1), "none");
  EXPECT_EQ(waterfall_slice_accessible_value(12), "12");
  EXPECT_EQ(
      waterfall_timing_line(16.66, 0.4, 64),
      "Frame 16.7 ms (60 fps) · encode 0.40 ms on the main thread · 64 × 256 vertices · drag to orbit, scroll to zoom");
  EXPECT_EQ(waterfall_timing_line(0, 0, 0).substr(0, 18), "Frame 0.0 ms (0 fp");
  EXPECT_EQ(waterfall_whole_key("Rendered master", settings, false, 7), "Rendered master-2048-64-false-7");
  EXPECT_EQ(waterfall_whole_capacity(-3), 1);
}

TEST(WaterfallTool, AxesAndSliceLinesOfALiveEngine) {
  SpectrogramEngine engine(kWaterfallLiveCapacity);
  struct Signal final : LabSignalPort {
    std::uint64_t stamp = 4096;
    std::string title() const override { return "Engine: master (live)"; }
    bool hold() const override { return false; }
    std::optional<LabWindow> window(std::int64_t frames) override {
      LabWindow w;
      w.left.assign(static_cast<std::size_t>(frames), 0.25f);
      w.right = w.left;
      w.stamp = stamp;
      return w;
    }
  } signal;
  WaterfallSettings settings;
  engine.feed(signal, settings.size, waterfall_hop(settings.size), tonvel_bridge::FFTWindow::Hann);
  EXPECT_EQ(waterfall_axes_line(engine, settings, false),
            "x: frequency 40 Hz → 24k Hz (log) · y: level -90 → 0 dBFS · z: time, newest in front, 21.3 ms per slice");
  EXPECT_NE(waterfall_axes_line(engine, settings, true).find("per slice (whole file)"), std::string::npos);

  const auto rows = WaterfallBuilder::levels(engine, settings.slices, kWaterfallPoints, 40, 24000, true, -90);
  ASSERT_EQ(rows.size(), 1u);
  const WaterfallData data = waterfall_data(rows, 0, "viridis", 0, 1);
  const std::optional<std::string> line = waterfall_slice_line(data, engine, settings);
  ASSERT_TRUE(line);
  // DC is the loudest: the first point's band.
  EXPECT_EQ(line->substr(0, 32), "Slice 0 (0.00 s ago): strongest ");
  EXPECT_FALSE(waterfall_slice_line(waterfall_data(rows, -1, "viridis", 0, 1), engine, settings));
}

// Fed at 60 redraws a second, the live waterfall keeps a slice for every
// hop of the signal (half its FFT size), so that each slice stands for the
// time its read-out gives.
TEST(WaterfallTool, TheLiveWaterfallKeepsASliceForEveryHop) {
  SpectrogramEngine engine(kWaterfallLiveCapacity);
  wavelab_fixtures::ToneSignal signal;
  signal.stamp = 48000;
  WaterfallSettings settings;
  const std::int64_t hop = waterfall_hop(settings.size);
  for (int redraw = 0; redraw <= 90; ++redraw) {
    signal.stamp = static_cast<std::uint64_t>(48000 + redraw * 800);
    engine.feed(signal, settings.size, hop, tonvel_bridge::FFTWindow::Hann);
  }
  EXPECT_EQ(engine.history().count(), 1 + 90 * 800 / hop);
  EXPECT_EQ(engine.last_stamp(), 48000 + 90 * 800 / hop * hop);
}

TEST(WaterfallTiming, SmoothsAndReportsEveryTwentiethFrame) {
  WaterfallTiming timing(0);
  std::optional<WaterfallTiming::Report> report;
  double t = 0;
  for (int i = 1; i <= 19; ++i) {
    t += 0.02;
    EXPECT_FALSE(timing.frame_completed(t - 0.001, t));
  }
  t += 0.02;
  report = timing.frame_completed(t - 0.001, t);
  ASSERT_TRUE(report);
  EXPECT_NEAR(report->frame_ms, 20, 1e-9);
  // The encode time starts from 0 and approaches 1 ms by tenths.
  EXPECT_NEAR(report->encode_ms, 1 - std::pow(0.9, 20), 1e-9);
  // The first frame interval is taken whole, later ones a tenth at a time.
  WaterfallTiming fresh(1.0);
  fresh.frame_completed(1.0, 1.05);
  EXPECT_NEAR(fresh.frame_ms(), 50, 1e-9);
  fresh.frame_completed(1.05, 1.06);
  EXPECT_NEAR(fresh.frame_ms(), 0.1 * 10 + 0.9 * 50, 1e-9);
}

}  // namespace
}  // namespace tonvel_ui::core::waterfall_tests
