/*
 * Builds vertex data for the 3-D waterfall: a fixed line grid on the floor and two back walls of
 * the unit box, and one strip of coloured vertices per level row. The row index sets depth, a
 * point's place sets x, and its clipped level sets both height and colour. Rows earlier in the
 * list are fainter.
 */
#include "tonvel_ui/core/wavelab/waterfall_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core {

namespace {

constexpr std::array<float, 4> kGridColor{1, 1, 1, 0.16f};
constexpr std::array<float, 4> kSelectedColor{1, 1, 1, 1};
constexpr float kOldestAlpha = 0.35f;
constexpr int kFloorLines = 10;
constexpr int kWallLevels = 5;

void grid_segment(std::vector<WaterfallVertex>& out, std::array<float, 3> a, std::array<float, 3> b) {
  out.push_back({{a[0], a[1], a[2], 1}, kGridColor});
  out.push_back({{b[0], b[1], b[2], 1}, kGridColor});
}

// The level's height in the box: its place between the clips, the low clip
// for a level that is no number; 0 for every level when the clips cross.
float clipped(float level, float lo, float hi) {
  if (!(lo < hi)) return 0;
  const float v = std::isnan(level) ? lo : std::min(std::max(level, lo), hi);
  // With lo 0.2 and hi 0.8, a level of 0.5 gives 0.5.
  return (v - lo) / (hi - lo);
}

}  // namespace

// Each consecutive pair of vertices is one segment: 11 × 3 floor and wall lines plus 6 × 2 level
// lines, 90 vertices in all.
std::vector<WaterfallVertex> waterfall_grid() {
  std::vector<WaterfallVertex> out;
  out.reserve(kWaterfallGridVertices);
  for (int i = 0; i <= kFloorLines; ++i) {
    const float a = static_cast<float>(i) / kFloorLines;
    grid_segment(out, {a, 0, 0}, {a, 0, 1});
    grid_segment(out, {0, 0, a}, {1, 0, a});
    grid_segment(out, {a, 0, 0}, {a, 1, 0});
  }
  for (int j = 0; j <= kWallLevels; ++j) {
    const float b = static_cast<float>(j) / kWallLevels;
    grid_segment(out, {0, b, 0}, {1, b, 0});
    grid_segment(out, {0, b, 0}, {0, b, 1});
  }
  return out;
}

WaterfallMesh waterfall_mesh(const WaterfallData& data) {
  WaterfallMesh mesh;
  const std::size_t n = data.levels.size();
  std::size_t total = 0;
  for (const std::vector<float>& row : data.levels) total += row.size();
  mesh.vertices.reserve(total);
  mesh.strips.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<float>& row = data.levels[i];
    // The first row sits at z 0 and the last at z 1; a single row sits at z 1.
    const float z = n == 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    // Opacity rises from 0.35 on the first row to 1.0 on the last.
    const float alpha = kOldestAlpha + 0.65f * z;
    const bool selected = data.selected && *data.selected == static_cast<std::int64_t>(i);
    const auto first = static_cast<std::int64_t>(mesh.vertices.size());
    const std::size_t p = row.size();
    // x runs from 0 to 1 across the row. Fewer than two points divide by 1, so a lone point sits
    // at x 0.
    const auto x_scale = static_cast<float>(std::max<std::size_t>(p, 2) - 1);
    for (std::size_t j = 0; j < p; ++j) {
      const float t = clipped(row[j], data.clip_low, data.clip_high);
      std::array<float, 4> color = kSelectedColor;
      if (!selected) {
        const MapColor c = color_map_rgb(data.map, t);
        color = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), alpha};
      }
      mesh.vertices.push_back({{static_cast<float>(j) / x_scale, t, z, 1}, color});
    }
    // Each strip records its first vertex and its vertex count.
    mesh.strips.push_back({first, static_cast<std::int64_t>(p)});
  }
  return mesh;
}

}  // namespace tonvel_ui::core
