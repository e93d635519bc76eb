/*
 * Turns a DSP graph into JSON. write_graph writes the graph-level members and sends each node
 * through write_node. write_node writes the node's kind as an object: first "op" from
 * NodeKind::op, then the kind's own members through the KindPayload visitor. Strips become small
 * objects tagged by "kind". Effect specs reuse the music writer, so an effect node's "spec" has
 * the same shape as in program JSON.
 */
#include "tonvel_ir/graph/graph_json.hpp"

#include "tonvel_ir/music/program_json.hpp"

namespace tonvel_ir::graph {
namespace {

using tonvel_base::JsonWriter;
using tonvel_base::write_array;

// Example outputs are {"kind":"track","id":3} and {"kind":"bus","id":1}. Master carries no id.
void write_strip(JsonWriter& w, const Strip& strip) {
  w.begin_object();
  w.key("kind");
  if (const auto* t = std::get_if<Strip::Track>(&strip.value)) {
    w.string("track");
    w.key("id");
    w.unsigned_integer(t->id);
  } else if (const auto* b = std::get_if<Strip::Bus>(&strip.value)) {
    w.string("bus");
    w.key("id");
    w.unsigned_integer(b->id);
  } else {
    w.string("master");
  }
  w.end_object();
}

// The payload members of each kind, after "op".
struct KindPayload {
  // The visitor writes into the kind object that write_node has already opened and given its "op"
  // member.
  JsonWriter& w;
  // std::visit needs one overload here for each NodeKind alternative, or the visit does not
  // compile.
  void operator()(const NodeKind::Instrument& k) const { track(k.track); }
  void operator()(const NodeKind::AudioClips& k) const { track(k.track); }
  void operator()(const NodeKind::Effect& k) const {
    strip("strip", k.strip);
    w.key("index");
    w.unsigned_integer(k.index);
    w.key("spec");
    music::write_effect_spec(w, k.spec);
  }
  void operator()(const NodeKind::Fader& k) const { strip("strip", k.strip); }
  void operator()(const NodeKind::Send& k) const {
    strip("from", k.from);
    w.key("to_bus");
    w.unsigned_integer(k.to_bus);
    w.key("gain_db");
    w.number(k.gain_db);
    w.key("pre_fader");
    w.boolean(k.pre_fader);
  }
  void operator()(const NodeKind::Sum& k) const { strip("strip", k.strip); }
  void operator()(const NodeKind::LatencyDelay& k) const {
    w.key("samples");
    w.unsigned_integer(k.samples);
  }
  void operator()(const NodeKind::Limiter& k) const {
    w.key("ceiling_db");
    w.number(k.ceiling_db);
  }
  // Output has no payload, so its kind object is just {"op":"output"}.
  void operator()(const NodeKind::Output&) const {}

  void track(std::uint32_t id) const {
    w.key("track");
    w.unsigned_integer(id);
  }
  // Writes the given key followed by a nested strip object.
  void strip(std::string_view key, const Strip& s) const {
    w.key(key);
    write_strip(w, s);
  }
};

void write_node(JsonWriter& w, const DspNode& node) {
  w.begin_object();
  w.key("id");
  w.unsigned_integer(node.id);
  w.key("kind");
  w.begin_object();
  w.key("op");
  w.string(node.kind.op());
  // The payload members land in the same object as "op", after it.
  std::visit(KindPayload{w}, node.kind.value);
  w.end_object();
  w.key("channels_in");
  w.unsigned_integer(node.channels_in);
  w.key("channels_out");
  w.unsigned_integer(node.channels_out);
  w.key("latency");
  w.unsigned_integer(node.latency);
  w.key("total_latency");
  w.unsigned_integer(node.total_latency);
  w.end_object();
}

}  // namespace

void write_graph(JsonWriter& w, const DspGraph& graph) {
  w.begin_object();
  w.key("sample_rate");
  w.unsigned_integer(graph.sample_rate);
  w.key("nodes");
  // Nodes are written in vector order, which validate requires to match their ids.
  write_array(w, graph.nodes, write_node);
  w.key("edges");
  write_array(w, graph.edges, [](JsonWriter& ww, const Edge& e) {
    ww.begin_object();
    ww.key("from");
    ww.unsigned_integer(e.from);
    ww.key("to");
    ww.unsigned_integer(e.to);
    ww.end_object();
  });
  w.key("order");
  // The order is written as a plain array of ids.
  write_array(w, graph.order, [](JsonWriter& ww, std::uint32_t id) { ww.unsigned_integer(id); });
  w.key("output");
  w.unsigned_integer(graph.output);
  w.key("total_latency");
  w.unsigned_integer(graph.total_latency);
  w.end_object();
}

// Builds the whole document into one string with the chosen layout.
std::string graph_json(const DspGraph& graph, tonvel_base::JsonLayout layout) {
  std::string out;
  JsonWriter w(out, layout);
  write_graph(w, graph);
  return out;
}

}  // namespace tonvel_ir::graph
