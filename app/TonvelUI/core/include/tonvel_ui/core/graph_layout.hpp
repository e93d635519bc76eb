#pragma once
// The mixing graph laid out left to right: each node's column is the length
// of the longest path that leads to it (in processing order), the output
// node stands in the last column, the nodes of a column are ordered so that
// each sits near the nodes that feed it, and every node gets a box of the
// same size. A pure function of the document; it copes with cycles, missing
// nodes and repeated ids.

#include <cstdint>
#include <map>
#include <string>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/graph_document.hpp"

namespace tonvel_ui::core {

struct LayoutSize {
  double width = 0;
  double height = 0;

  bool operator==(const LayoutSize&) const = default;
};

struct GraphLayout {
  // Every box, in points.
  static constexpr double kNodeWidth = 150;
  static constexpr double kNodeHeight = 46;
  // Between two columns and two rows; column pitch 204, row pitch 60.
  static constexpr double kColumnGap = 54;
  static constexpr double kRowGap = 14;
  // Around the whole drawing.
  static constexpr double kPadding = 20;

  // Node id to its box, origin at the drawing's top left, y downward.
  std::map<std::int64_t, tonvel_design::core::RectF> frames;
  // Node id to its column, 0 the leftmost.
  std::map<std::int64_t, std::int64_t> columns;
  // What holds every box and the padding.
  LayoutSize size;

  bool operator==(const GraphLayout&) const = default;

  static GraphLayout make(const GraphDocument& graph);
};

// The text a node's column position falls back on: "track 3" for the
// sources, effects, fader and sends of track 3; "bus 2" likewise; "master"
// for the master's effects, fader, limiter and output; empty for a
// compensation delay.
std::string group(const GraphNode& node);

}  // namespace tonvel_ui::core
