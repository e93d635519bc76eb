#pragma once
// The wave lab's view of the compiled mixing graph: one row per node, in
// processing order, with what the node belongs to (named after the tracks
// and buses of the compiled timeline), its channels, the nodes feeding it,
// its own and accumulated latency and its settings as text.
//
// The reader is lenient where the diagram's decoder is strict: it lists
// whatever it can read of the engine's "graph" export. Only a text that is
// not a JSON object holding "nodes" as an array of objects is refused.
//   - A node without an integer "id", an object "kind" or a string "op" is
//     left out; edges from or to it still count as connections.
//   - "edges" holding anything but objects counts as no edges at all.
//   - "order" is used only when every element is an integer; an id listed
//     twice keeps its first position, and nodes it does not list come last,
//     in their own order.
//   - Integers also take whole numbers written as 2.0.
//   - Values written into the texts take their plain form: strings as they
//     are, numbers as plain decimals ("-6", "2", "0.5"), "true"/"false".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_bridge {
struct Timeline;
}

namespace tonvel_ui::core {

struct GraphNodeRow {
  std::int64_t id = 0;
  // The operation, every "_" written as a space ("latency delay").
  std::string op;
  // The track, strip or send the node belongs to.
  std::string detail;
  // "2 → 2": channels in and out, each 0 when not given.
  std::string channels;
  // Samples: the node's own latency and the latency up to and including it.
  std::int64_t latency = 0;
  std::int64_t total_latency = 0;
  // The nodes feeding this one, in edge order.
  std::vector<std::int64_t> inputs;
  std::string parameters;

  bool operator==(const GraphNodeRow&) const = default;
};

struct GraphSummary {
  // 0 when the export does not say.
  std::int64_t sample_rate = 0;
  std::int64_t total_latency = 0;
  std::vector<GraphNodeRow> nodes;
  std::int64_t edges = 0;

  // None when `json` is not an object holding "nodes" as an array of
  // objects (an empty text, "null", the engine's error object, bad JSON).
  // The timeline names tracks and buses; without it they go by number.
  static std::optional<GraphSummary> parse(std::string_view json, const tonvel_bridge::Timeline* timeline);

  bool operator==(const GraphSummary&) const = default;
};

// The tool bar's line: "7 nodes · 8 connections · built for 48000 Hz ·
// total latency 240 samples (5.00 ms) · listed in processing order"; the
// milliseconds are 0 below a rate of 1 Hz.
std::string graph_caption(const GraphSummary& summary);

// The node table's columns: title, minimum and ideal width in points (equal
// for a fixed column; 0 for the flexible last one), and whether the column
// holds figures (drawn with monospaced digits).
struct GraphColumn {
  std::string_view title;
  int min_width;
  int ideal_width;
  bool figures;
};

inline constexpr std::size_t kGraphColumnCount = 8;
extern const std::array<GraphColumn, kGraphColumnCount> kGraphColumns;

// A row's cells in column order.
std::array<std::string, kGraphColumnCount> graph_row_cells(const GraphNodeRow& row);

}  // namespace tonvel_ui::core
