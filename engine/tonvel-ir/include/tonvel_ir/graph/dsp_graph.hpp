#pragma once
// The mixing graph: how a program's signals flow from instruments and clips
// through insert effects, faders, sends and buses to the master, as a
// directed acyclic graph of processing nodes. The compiler driver builds it,
// orders it with topological_order and checks it with validate; the runtime
// checks it again before rendering.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_ir/music/strip.hpp"

namespace tonvel_ir::graph {

// A mixer strip: a track or a bus by id, or the master.
struct Strip {
  struct Track {
    std::uint32_t id = 0;
    bool operator==(const Track&) const = default;
  };
  struct Bus {
    std::uint32_t id = 0;
    bool operator==(const Bus&) const = default;
  };
  struct Master {
    bool operator==(const Master&) const = default;
  };

  std::variant<Track, Bus, Master> value;

  static Strip track(std::uint32_t id) { return Strip{Track{id}}; }
  static Strip bus(std::uint32_t id) { return Strip{Bus{id}}; }
  static Strip master() { return Strip{Master{}}; }

  // "Track(3)", "Bus(1)", "Master".
  std::string text() const;

  bool operator==(const Strip&) const = default;
};

// What a node does. Instrument, AudioClips and Sum take any number of inputs
// (sources none); every other kind exactly one.
struct NodeKind {
  struct Instrument {
    std::uint32_t track = 0;
    bool operator==(const Instrument&) const = default;
  };
  struct AudioClips {
    std::uint32_t track = 0;
    bool operator==(const AudioClips&) const = default;
  };
  // Insert effect number `index` of the strip.
  struct Effect {
    Strip strip;
    std::uint32_t index = 0;
    music::EffectSpec spec;
    bool operator==(const Effect&) const = default;
  };
  struct Fader {
    Strip strip;
    bool operator==(const Fader&) const = default;
  };
  struct Send {
    Strip from;
    std::uint32_t to_bus = 0;
    double gain_db = 0.0;
    bool pre_fader = false;
    bool operator==(const Send&) const = default;
  };
  // The input stage of a bus or of the master.
  struct Sum {
    Strip strip;
    bool operator==(const Sum&) const = default;
  };
  // Delays its input to align parallel paths.
  struct LatencyDelay {
    std::uint32_t samples = 0;
    bool operator==(const LatencyDelay&) const = default;
  };
  struct Limiter {
    double ceiling_db = 0.0;
    bool operator==(const Limiter&) const = default;
  };
  struct Output {
    bool operator==(const Output&) const = default;
  };

  std::variant<Instrument, AudioClips, Effect, Fader, Send, Sum, LatencyDelay, Limiter, Output>
      value;

  // "instrument", "audio_clips", "effect", "fader", "send", "sum",
  // "latency_delay", "limiter", "output".
  std::string_view op() const;

  bool operator==(const NodeKind&) const = default;
};

struct DspNode {
  // Equal to the node's position in DspGraph::nodes.
  std::uint32_t id = 0;
  NodeKind kind;
  // Audio channels in and out (0 in for sources, 2 for stereo).
  std::uint8_t channels_in = 0;
  std::uint8_t channels_out = 0;
  // Samples of delay the node itself adds.
  std::uint32_t latency = 0;
  // Samples accumulated from the sources up to this node's output.
  std::uint32_t total_latency = 0;

  bool operator==(const DspNode&) const = default;
};

// The output of `from` feeds an input of `to`.
struct Edge {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  bool operator==(const Edge&) const = default;
};

struct DspGraph {
  std::uint32_t sample_rate = 48000;
  std::vector<DspNode> nodes;
  std::vector<Edge> edges;
  // Every node once, each after all nodes that feed it.
  std::vector<std::uint32_t> order;
  // Id of the single Output node.
  std::uint32_t output = 0;
  // Latency of the whole graph in samples, as seen at the output.
  std::uint32_t total_latency = 0;

  // Kahn's algorithm running the smallest ready id first, so equal graphs
  // always get the same order. On a cycle, the error holds the ids left out
  // (the cycle and everything downstream of it) in increasing order.
  [[nodiscard]] static std::expected<std::vector<std::uint32_t>, std::vector<std::uint32_t>> topological_order(
      const std::vector<DspNode>& nodes, const std::vector<Edge>& edges);

  // The first problem as one lower-case clause, or success.
  [[nodiscard]] std::expected<void, std::string> validate() const;

  bool operator==(const DspGraph&) const = default;
};

}  // namespace tonvel_ir::graph
