/*
 * Reads a processing graph's JSON into a GraphSummary of table rows, then formats those rows and a
 * caption. parse demands a "nodes" array of objects; it also reads the sample rate, the total
 * latency, the "edges" (collected as each node's inputs) and an optional "order" by which the rows
 * are stably sorted. Each node's row gets a description chosen by its "op", and strips are named
 * through GraphStripNames, built from the timeline when one is given. Malformed members mostly
 * fall back to defaults or empty text instead of failing the parse. kGraphColumns and
 * graph_row_cells share one column order.
 */
#include "tonvel_ui/core/wavelab/graph_summary.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_bridge/timeline.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

constexpr std::string_view kGraphDot = " \u00B7 ";
constexpr std::string_view kGraphArrow = " \u2192 ";

// The member `key` of an object (the last one, if the key repeats); none
// for a value that is no object or lacks the key.
std::optional<JsonValue> graph_member(std::optional<JsonValue> object, std::string_view key) {
  // Also gives none for an absent optional, so lookups can be chained without checks.
  if (!object || object->kind() != JsonKind::Object) return std::nullopt;
  std::optional<JsonValue> found;
  for (JsonValue member : object->children()) {
    if (member.key() == key) found = member;
  }
  return found;
}

// An integer, or a whole number written with a fraction (2.0).
std::optional<std::int64_t> graph_integer(std::optional<JsonValue> v) {
  // Strings, booleans and containers give none even when their text is digits.
  if (!v) return std::nullopt;
  switch (v->kind()) {
    case JsonKind::Integer:
    case JsonKind::Unsigned:
    case JsonKind::Float: {
      auto read = tonvel_base::read_whole_i64(*v);
      if (read) return *read;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Only a JSON true counts; the string "true" or the number 1 do not.
bool graph_is_true(std::optional<JsonValue> v) { return v && v->kind() == JsonKind::Boolean && v->node().boolean; }

// Containers recurse; object keys and strings are written without quotes, so {"a": "x"} becomes
// {a: x}.
void graph_append_plain(std::string& out, JsonValue v) {
  switch (v.kind()) {
    case JsonKind::Null:
      out += "null";
      return;
    case JsonKind::Boolean:
      out += v.node().boolean ? "true" : "false";
      return;
    case JsonKind::Integer:
      fmt::format_to(std::back_inserter(out), "{}", v.node().integer);
      return;
    case JsonKind::Unsigned:
      fmt::format_to(std::back_inserter(out), "{}", v.node().unsigned_integer);
      return;
    case JsonKind::Float:
      // Shortest positional text without a trailing ".0": -6.0 is "-6".
      out += tonvel_base::message_number_text(v.node().number);
      return;
    // Big integers keep the text they were written with.
    case JsonKind::BigInteger:
    case JsonKind::String:
      out += v.text();
      return;
    case JsonKind::Array:
    case JsonKind::Object: {
      const bool object = v.kind() == JsonKind::Object;
      out += object ? '{' : '[';
      bool first = true;
      for (JsonValue child : v.children()) {
        if (!first) out += ", ";
        first = false;
        if (object) {
          out += child.key();
          out += ": ";
        }
        graph_append_plain(out, child);
      }
      out += object ? '}' : ']';
      return;
    }
  }
}

// The plain text of a value: strings as written, numbers as plain decimals.
std::string graph_plain(JsonValue v) {
  std::string out;
  graph_append_plain(out, v);
  return out;
}

// The fallback applies only to a missing member; a member present as null reads "null".
std::string graph_plain_or(std::optional<JsonValue> v, std::string_view fallback) {
  return v ? graph_plain(*v) : std::string(fallback);
}

// The tracks and buses of the timeline by id (the first of an id wins).
class GraphStripNames {
 public:
  // A null timeline leaves both maps empty, so every lookup misses and names fall back to "track
  // N" or "bus N".
  explicit GraphStripNames(const tonvel_bridge::Timeline* timeline) {
    if (!timeline) return;
    for (const auto& track : timeline->tracks) tracks_.emplace(track.id, &track);
    for (const auto& bus : timeline->buses) buses_.emplace(bus.id, &bus);
  }

  const tonvel_bridge::TimelineTrack* track(std::optional<std::int64_t> id) const {
    if (!id) return nullptr;
    auto found = tracks_.find(*id);
    return found == tracks_.end() ? nullptr : found->second;
  }

  // The name of a strip reference {"kind", "id"}.
  std::string strip(std::optional<JsonValue> ref) const {
    const auto kind = graph_member(ref, "kind");
    if (!kind || kind->kind() != JsonKind::String) return {};
    const auto id_value = graph_member(ref, "id");
    const auto id = graph_integer(id_value);
    if (kind->text() == "master") return "master";
    if (kind->text() == "track") {
      if (const auto* t = track(id)) return t->name;
      return "track " + graph_plain_or(id_value, "");
    }
    if (id) {
      if (auto found = buses_.find(*id); found != buses_.end()) return found->second->name;
    }
    return "bus " + graph_plain_or(id_value, "");
  }

 private:
  // Pointers into the timeline: the names object must not outlive it.
  std::unordered_map<std::int64_t, const tonvel_bridge::TimelineTrack*> tracks_;
  std::unordered_map<std::int64_t, const tonvel_bridge::TimelineBus*> buses_;
};

// Example: strip track 3 named "Lead", spec kind "eq" and preset "warm" give detail "Lead · eq
// warm", and with no "mix" the parameters start "mix = 1".
void graph_describe_effect(JsonValue kind, const GraphStripNames& names, GraphNodeRow& row) {
  // A missing "spec" (or one that is no object) reads as an empty one.
  const auto spec = graph_member(kind, "spec");
  row.detail = names.strip(graph_member(kind, "strip"));
  row.detail += kGraphDot;
  row.detail += graph_plain_or(graph_member(spec, "kind"), "");
  if (const auto preset = graph_member(spec, "preset"); preset && preset->kind() == JsonKind::String) {
    row.detail += ' ';
    row.detail += preset->text();
  }

  row.parameters = "mix = " + graph_plain_or(graph_member(spec, "mix"), "1");
  if (const auto params = graph_member(spec, "params"); params && params->kind() == JsonKind::Object) {
    // Sorted by key in byte order; a repeated key shows its last value.
    std::map<std::string_view, JsonValue> sorted;
    for (JsonValue p : params->children()) sorted.insert_or_assign(p.key(), p);
    for (const auto& [key, value] : sorted) {
      row.parameters += ", ";
      row.parameters += key;
      row.parameters += " = ";
      graph_append_plain(row.parameters, value);
    }
  }
  if (graph_is_true(graph_member(spec, "bypass"))) row.parameters += ", bypassed";
}

// An unrecognised op leaves detail and parameters empty, so the row still appears with only its
// common columns.
void graph_describe(JsonValue kind, std::string_view op, const GraphStripNames& names, GraphNodeRow& row) {
  if (op == "instrument" || op == "audio_clips") {
    if (const auto* track = names.track(graph_integer(graph_member(kind, "track")))) {
      row.detail = track->name;
      row.detail += kGraphDot;
      // A track with no instrument name shows its kind instead.
      row.detail += track->instrument.empty() ? track->kind : track->instrument;
    }
  } else if (op == "effect") {
    graph_describe_effect(kind, names, row);
  } else if (op == "fader" || op == "sum") {
    row.detail = names.strip(graph_member(kind, "strip"));
  } else if (op == "send") {
    // Example: from track "Lead" to bus 2 reads "Lead → bus 2"; the bus is shown by its number,
    // not looked up.
    row.detail = names.strip(graph_member(kind, "from")) + " \u2192 bus " +
                 graph_plain_or(graph_member(kind, "to_bus"), "");
    row.parameters = "gain = " + graph_plain_or(graph_member(kind, "gain_db"), "0") + " dB";
    if (graph_is_true(graph_member(kind, "pre_fader"))) row.parameters += ", pre-fader";
  } else if (op == "latency_delay") {
    row.parameters = graph_plain_or(graph_member(kind, "samples"), "0") + " samples";
  } else if (op == "limiter") {
    row.parameters = "ceiling = " + graph_plain_or(graph_member(kind, "ceiling_db"), "0") + " dB";
  }
}

// The node's row; none for a node without an integer id, an object kind
// or a string op.
std::optional<GraphNodeRow> graph_row(JsonValue node, const GraphStripNames& names) {
  const auto id = graph_integer(graph_member(node, "id"));
  const auto kind = graph_member(node, "kind");
  if (!id || !kind || kind->kind() != JsonKind::Object) return std::nullopt;
  const auto op = graph_member(kind, "op");
  if (!op || op->kind() != JsonKind::String) return std::nullopt;

  GraphNodeRow row;
  row.id = *id;
  row.op = op->text();
  // Underscores become spaces for display only; the raw op text is still what graph_describe
  // dispatches on.
  std::replace(row.op.begin(), row.op.end(), '_', ' ');
  graph_describe(*kind, op->text(), names, row);
  // Example: 1 in and 2 out read "1 → 2"; a missing count reads "0".
  row.channels = graph_plain_or(graph_member(node, "channels_in"), "0");
  row.channels += kGraphArrow;
  row.channels += graph_plain_or(graph_member(node, "channels_out"), "0");
  // Missing or non-integer latencies count as 0.
  row.latency = graph_integer(graph_member(node, "latency")).value_or(0);
  row.total_latency = graph_integer(graph_member(node, "total_latency")).value_or(0);
  return row;
}

// An empty array passes.
bool graph_all_of_kind(JsonValue array, JsonKind kind) {
  for (JsonValue v : array.children()) {
    if (v.kind() != kind) return false;
  }
  return true;
}

}  // namespace

std::optional<GraphSummary> GraphSummary::parse(std::string_view json, const tonvel_bridge::Timeline* timeline) {
  // The JsonValues below are views into doc and are used only within this call; rows keep their
  // own strings.
  auto doc = tonvel_base::JsonDocument::parse(json);
  if (!doc) return std::nullopt;
  const JsonValue root = doc->root();
  const auto nodes = graph_member(root, "nodes");
  // A missing "nodes", or any element that is not an object, refuses the whole summary.
  if (!nodes || nodes->kind() != JsonKind::Array || !graph_all_of_kind(*nodes, JsonKind::Object)) return std::nullopt;

  GraphSummary summary;
  summary.sample_rate = graph_integer(graph_member(root, "sample_rate")).value_or(0);
  summary.total_latency = graph_integer(graph_member(root, "total_latency")).value_or(0);

  // Inputs by the node they feed, in edge order.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> inputs;
  // A missing or malformed "edges" leaves the edge count as initialised and gives no node any
  // inputs.
  if (const auto edges = graph_member(root, "edges");
      edges && edges->kind() == JsonKind::Array && graph_all_of_kind(*edges, JsonKind::Object)) {
    // Counts every edge, including those whose ends are not integers and so add no input.
    summary.edges = static_cast<std::int64_t>(edges->size());
    for (JsonValue edge : edges->children()) {
      const auto from = graph_integer(graph_member(edge, "from"));
      const auto to = graph_integer(graph_member(edge, "to"));
      // Keyed by the target: edges 1→3 and 2→3 give node 3 the inputs [1, 2].
      if (from && to) inputs[*to].push_back(*from);
    }
  }

  const GraphStripNames names(timeline);
  summary.nodes.reserve(nodes->size());
  for (JsonValue node : nodes->children()) {
    // Nodes that graph_row refuses are dropped without error; nodes that repeat an id each get
    // that id's inputs.
    if (auto row = graph_row(node, names)) {
      if (auto in = inputs.find(row->id); in != inputs.end()) row->inputs = in->second;
      summary.nodes.push_back(std::move(*row));
    }
  }

  // Processing order: by first position in "order", unlisted nodes last.
  const auto order = graph_member(root, "order");
  if (order && order->kind() == JsonKind::Array) {
    std::unordered_map<std::int64_t, std::size_t> position;
    std::size_t at = 0;
    bool integers = true;
    for (JsonValue v : order->children()) {
      const auto id = graph_integer(v);
      // One non-integer entry abandons the ordering entirely, leaving file order.
      if (!id) {
        integers = false;
        break;
      }
      // emplace keeps the first position of an id listed twice.
      position.emplace(*id, at++);
    }
    if (integers) {
      constexpr std::size_t kUnlisted = std::numeric_limits<std::size_t>::max();
      const auto place = [&](const GraphNodeRow& row) {
        auto found = position.find(row.id);
        return found == position.end() ? kUnlisted : found->second;
      };
      // stable_sort keeps file order among unlisted nodes and among ties: with order [5, 2] and
      // nodes 2, 7, 5 the result is 5, 2, 7.
      std::stable_sort(summary.nodes.begin(), summary.nodes.end(),
                       [&](const GraphNodeRow& a, const GraphNodeRow& b) { return place(a) < place(b); });
    }
  }
  return summary;
}

// The column order must match the cells from graph_row_cells.
const std::array<GraphColumn, kGraphColumnCount> kGraphColumns{{
    {"#", 34, 34, true},
    {"Node", 90, 110, false},
    {"Belongs to", 140, 220, false},
    {"Channels", 70, 70, true},
    {"Inputs", 60, 90, true},
    {"Latency", 60, 60, true},
    {"\u03A3 latency", 70, 70, true},
    {"Parameters", 0, 0, false},
}};

// Inputs are joined with ", "; a node without inputs gets an empty cell.
std::array<std::string, kGraphColumnCount> graph_row_cells(const GraphNodeRow& row) {
  return {fmt::format("{}", row.id),
          row.op,
          row.detail,
          row.channels,
          fmt::format("{}", fmt::join(row.inputs, ", ")),
          fmt::format("{}", row.latency),
          fmt::format("{}", row.total_latency),
          row.parameters};
}

std::string graph_caption(const GraphSummary& summary) {
  // A sample rate below 1 gives 0 ms instead of dividing by zero; 480 samples at 48000 Hz gives
  // 10.00 ms.
  const double ms = summary.sample_rate < 1 ? 0.0
                                            : static_cast<double>(summary.total_latency) /
                                                  static_cast<double>(summary.sample_rate) * 1000.0;
  return fmt::format("{} nodes \u00B7 {} connections \u00B7 built for {} Hz \u00B7 total latency {} samples ({} ms) "
                     "\u00B7 listed in processing order",
                     summary.nodes.size(), summary.edges, summary.sample_rate, summary.total_latency,
                     tonvel_base::fixed_number_text(ms, 2));
}

}  // namespace tonvel_ui::core
