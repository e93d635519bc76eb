/*
 * Decodes the JSON description of an audio processing graph into a GraphDocument, through field
 * tables for the keyed_json reader. Each table pairs a JSON key with the member it fills, a
 * reader, and whether the key is required or optional. Readers for nested records (read_kind,
 * read_strip, read_node, read_edge) and read_list link the tables into one tree read from the
 * document root. A JSON syntax error and a field error both come back as an error string.
 */
#include "tonvel_ui/core/graph_document.hpp"

#include <array>

#include "tonvel_ui/core/keyed_json.hpp"

namespace tonvel_ui::core {
namespace {

namespace kj = keyed_json;
using tonvel_bridge::json::JsonKind;
using tonvel_bridge::json::JsonValue;
using tonvel_base::JsonDocument;
using tonvel_base::JsonField;
using tonvel_base::optional_field;
using tonvel_base::read_bool;
using tonvel_base::read_f64;
using tonvel_base::read_string;
using tonvel_base::required_field;

// The three members of an effect's description the diagram shows; its
// parameters and mix are not read.
struct Spec {
  std::optional<std::string> kind;
  std::optional<std::string> preset;
  std::optional<bool> bypass;
};

// Used only by read_spec, which copies the result into the effect fields of Kind.
constexpr std::array<JsonField<Spec>, 3> kSpecFields{
    optional_field<&Spec::kind, read_string>("kind"),
    optional_field<&Spec::preset, read_string>("preset"),
    optional_field<&Spec::bypass, read_bool>("bypass"),
};

// Only the strip's kind is required. The layout and picture code fall back to 0 when the id is
// missing.
constexpr std::array<JsonField<GraphNode::Strip>, 2> kStripFields{
    required_field<&GraphNode::Strip::kind, read_string>("kind"),
    optional_field<&GraphNode::Strip::id, kj::read_whole_i64>("id"),
};

kj::Read<GraphNode::Strip> read_strip(JsonValue v) { return kj::read_record(v, "Strip", kStripFields); }

// "spec" is read when it is an object: anything else (absent, null, a
// number) leaves the effect fields absent, while a wrong type inside an
// object fails the document.
std::expected<void, std::string> read_spec(JsonValue v, GraphNode::Kind& into) {
  // Since "spec" has its own reader that writes into Kind, the three effect values sit directly on
  // Kind rather than in a nested member.
  if (v.kind() != JsonKind::Object) return {};
  auto spec = kj::read_record(v, "spec", kSpecFields);
  // An error inside the spec object is passed up and fails the whole Kind.
  if (!spec) return std::unexpected(std::move(spec.error()));
  into.effect_kind = std::move(spec->kind);
  into.effect_preset = std::move(spec->preset);
  into.bypass = spec->bypass;
  return {};
}

// Only op is required. Which other keys a node carries depends on its op, matching what
// graph_picture reads for each op.
constexpr std::array<JsonField<GraphNode::Kind>, 11> kKindFields{
    required_field<&GraphNode::Kind::op, read_string>("op"),
    optional_field<&GraphNode::Kind::track, kj::read_whole_i64>("track"),
    optional_field<&GraphNode::Kind::strip, read_strip>("strip"),
    optional_field<&GraphNode::Kind::from, read_strip>("from"),
    optional_field<&GraphNode::Kind::index, kj::read_whole_i64>("index"),
    optional_field<&GraphNode::Kind::to_bus, kj::read_whole_i64>("toBus"),
    optional_field<&GraphNode::Kind::gain_db, read_f64>("gainDb"),
    optional_field<&GraphNode::Kind::pre_fader, read_bool>("preFader"),
    optional_field<&GraphNode::Kind::samples, kj::read_whole_i64>("samples"),
    optional_field<&GraphNode::Kind::ceiling_db, read_f64>("ceilingDb"),
    JsonField<GraphNode::Kind>{"spec", false, &read_spec},
};

kj::Read<GraphNode::Kind> read_kind(JsonValue v) { return kj::read_record(v, "Kind", kKindFields); }

// All six node keys are required, with kind read as a nested record.
constexpr std::array<JsonField<GraphNode>, 6> kNodeFields{
    required_field<&GraphNode::id, kj::read_whole_i64>("id"),
    required_field<&GraphNode::kind, read_kind>("kind"),
    required_field<&GraphNode::channels_in, kj::read_whole_i64>("channelsIn"),
    required_field<&GraphNode::channels_out, kj::read_whole_i64>("channelsOut"),
    required_field<&GraphNode::latency, kj::read_whole_i64>("latency"),
    required_field<&GraphNode::total_latency, kj::read_whole_i64>("totalLatency"),
};

kj::Read<GraphNode> read_node(JsonValue v) { return kj::read_record(v, "GraphNode", kNodeFields); }

constexpr std::array<JsonField<GraphEdge>, 2> kEdgeFields{
    required_field<&GraphEdge::from, kj::read_whole_i64>("from"),
    required_field<&GraphEdge::to, kj::read_whole_i64>("to"),
};

kj::Read<GraphEdge> read_edge(JsonValue v) { return kj::read_record(v, "GraphEdge", kEdgeFields); }

// Every top-level key is required. The lists are read element by element, so one bad node or edge
// fails the document.
constexpr std::array<JsonField<GraphDocument>, 6> kDocumentFields{
    required_field<&GraphDocument::sample_rate, kj::read_whole_i64>("sampleRate"),
    required_field<&GraphDocument::nodes, kj::read_list<read_node>>("nodes"),
    required_field<&GraphDocument::edges, kj::read_list<read_edge>>("edges"),
    required_field<&GraphDocument::order, kj::read_list<kj::read_whole_i64>>("order"),
    required_field<&GraphDocument::output, kj::read_whole_i64>("output"),
    required_field<&GraphDocument::total_latency, kj::read_whole_i64>("totalLatency"),
};

}  // namespace

std::expected<GraphDocument, std::string> GraphDocument::decode(std::string_view json) {
  auto doc = JsonDocument::parse(json);
  // A JSON syntax error is returned as it stands.
  if (!doc) return std::unexpected(std::move(doc.error()));
  auto graph = kj::read_record(doc->root(), "GraphDocument", kDocumentFields);
  // A field error is turned into text by kj::message before it is returned.
  if (!graph) return std::unexpected(kj::message(std::move(graph.error())));
  return graph;
}

}  // namespace tonvel_ui::core
