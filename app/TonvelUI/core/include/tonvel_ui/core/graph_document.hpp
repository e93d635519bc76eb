#pragma once
// The mixing graph of the last good compile, decoded from the engine's
// "graph" export: the nodes the runtime runs (sources, effects, faders,
// sends, bus sums, compensation delays, the master limiter and the output),
// the edges between them, the processing order, the output node and the
// latencies. The application only reads it.
//
// The decoder is strict where the export is typed: required fields must be
// present and not null, whole-number fields take whole numbers only, and a
// wrong type anywhere fails the whole document. Optional fields stay absent
// rather than taking a default. Nothing checks that edges, the order or the
// output name existing nodes; the layout copes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

struct GraphNode {
  // The mixer strip a node belongs to, or a send taps.
  struct Strip {
    // "track", "bus" or "master".
    std::string kind;
    // The track index or bus number; the engine leaves it out for the master.
    std::optional<std::int64_t> id;

    bool operator==(const Strip&) const = default;
  };

  // What the node does: the operation and the fields that go with it. Any
  // operation text is kept as written.
  struct Kind {
    std::string op;
    std::optional<std::int64_t> track;
    std::optional<Strip> strip;
    std::optional<Strip> from;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> to_bus;
    std::optional<double> gain_db;
    std::optional<bool> pre_fader;
    std::optional<std::int64_t> samples;
    std::optional<double> ceiling_db;
    // Of an effect's description (its "spec" member): type, preset and bypass.
    std::optional<std::string> effect_kind;
    std::optional<std::string> effect_preset;
    std::optional<bool> bypass;

    Kind() = default;
    explicit Kind(std::string operation) : op(std::move(operation)) {}
    bool operator==(const Kind&) const = default;
  };

  std::int64_t id = 0;
  Kind kind;
  std::int64_t channels_in = 0;
  std::int64_t channels_out = 0;
  // The node's own latency, and the latency from the sources up to and
  // including it, in samples.
  std::int64_t latency = 0;
  std::int64_t total_latency = 0;

  bool operator==(const GraphNode&) const = default;
};

struct GraphEdge {
  std::int64_t from = 0;
  std::int64_t to = 0;

  bool operator==(const GraphEdge&) const = default;
};

struct GraphDocument {
  std::int64_t sample_rate = 0;
  std::vector<GraphNode> nodes;
  std::vector<GraphEdge> edges;
  // Node ids in processing order (each node before those it feeds).
  std::vector<std::int64_t> order;
  // The node that feeds the output device.
  std::int64_t output = 0;
  std::int64_t total_latency = 0;

  bool operator==(const GraphDocument&) const = default;

  // The export's text as a document, or the first problem met.
  [[nodiscard]] static std::expected<GraphDocument, std::string> decode(std::string_view json);
};

}  // namespace tonvel_ui::core
