#pragma once
// The vertices the waterfall's renderer uploads: a faint wire grid on the
// floor and two back walls of the unit box, and one line strip per row of
// levels, lifted by the clipped level, coloured through the map and fading
// from the oldest row at the back to the newest at the front.

#include <array>
#include <cstdint>
#include <vector>

#include "tonvel_ui/core/wavelab/waterfall_data.hpp"

namespace tonvel_ui::core {

// Position (x, y, z, 1) then colour (red, green, blue, alpha), packed: the
// layout of the vertex buffers and of the shader's input.
struct WaterfallVertex {
  std::array<float, 4> position;
  std::array<float, 4> color;

  bool operator==(const WaterfallVertex&) const = default;
};
static_assert(sizeof(WaterfallVertex) == 32);

// The grid as line segments, two vertices each: 45 segments.
inline constexpr std::size_t kWaterfallGridVertices = 90;
std::vector<WaterfallVertex> waterfall_grid();

struct WaterfallStrip {
  // The index of its first vertex and its count.
  std::int64_t first = 0;
  std::int64_t count = 0;

  // A strip of fewer than two vertices draws nothing.
  bool drawn() const { return count >= 2; }

  bool operator==(const WaterfallStrip&) const = default;
};

struct WaterfallMesh {
  std::vector<WaterfallVertex> vertices;
  // One per row, oldest first.
  std::vector<WaterfallStrip> strips;
};

// The rows' strips: row i of n at depth i/(n − 1) (1 for a single row),
// with alpha 0.35 + 0.65 × depth; the selected row opaque white.
WaterfallMesh waterfall_mesh(const WaterfallData& data);

}  // namespace tonvel_ui::core
