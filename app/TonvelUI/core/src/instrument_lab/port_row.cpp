/*
 * Formats and parses the text of a patch node's port row: what feeds the port, its unit and range,
 * its help text, which nodes it may connect to, and a typed constant clamped into range. Each
 * function reads the node's inputs map, keyed by port name, together with the port's LabPort
 * description, and they share no state.
 */
#include "tonvel_ui/core/instrument_lab/port_row.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/number_field.hpp"

namespace tonvel_ui::core {

namespace {

// Only these four unit names get a symbol. Any other unit gives an empty view, so port_unit_text
// then shows the range alone.
std::string_view unit_abbreviation(std::string_view unit) {
  if (unit == "hertz") return "Hz";
  if (unit == "seconds") return "s";
  if (unit == "decibel") return "dB";
  if (unit == "semitones") return "st";
  return {};
}

std::string port_range_text(const LabPort& port) {
  return InstrumentSource::number(port.min) + " \u2026 " + InstrumentSource::number(port.max);
}

}  // namespace

std::string port_summary(const PatchGraph& graph, const PatchGraphNode& node, const LabPort& port) {
  const auto input = node.inputs.find(port.name);
  // A port missing from the node's inputs shows its default value as a literal in the port's unit,
  // inside "default (…)".
  if (input == node.inputs.end()) return "default (" + InstrumentSource::literal(port.default_value, port.unit) + ")";
  if (const double* v = input->second.as_constant()) return InstrumentSource::literal(*v, port.unit);
  // as_node yields the source node's index, which is shown after a left arrow by the graph's
  // source name.
  if (const std::int64_t* from = input->second.as_node()) return "\u2190 " + graph.source_name(*from);
  // An input that is neither a constant nor a node link is read as a note field and shown as
  // "note." followed by its name.
  return "note." + *input->second.as_note();
}

std::string port_unit_text(const LabPort& port) {
  const std::string_view abbreviation = unit_abbreviation(port.unit);
  std::string text;
  if (!abbreviation.empty()) {
    text += abbreviation;
    text += " \u00B7 ";
  }
  return text + port_range_text(port);
}

std::string port_help(const LabPort& port) { return port.doc + "\nRange " + port_range_text(port); }

std::vector<std::int64_t> port_candidates(const PatchGraph& graph, const PatchGraphNode& node, const LabPort& port) {
  std::vector<std::int64_t> out;
  if (port.constant_only) return out;
  // Only a delay's "in" port is offered nodes with a higher index. Every other port lists strictly
  // earlier nodes.
  const bool later_too = node.kind == "delay" && port.name == "in";
  for (const PatchGraphNode& other : graph.nodes) {
    if (other.index == node.index) continue;
    if (other.index < node.index || later_too) out.push_back(other.index);
  }
  return out;
}

std::string port_candidate_title(const PatchGraph& graph, std::int64_t index) {
  std::string title = graph.source_name(index);
  // An index outside the node list gets the source name alone, without the kind in parentheses.
  if (index >= 0 && index < static_cast<std::int64_t>(graph.nodes.size()))
    title += " (" + graph.nodes[static_cast<std::size_t>(index)].kind + ")";
  return title;
}

std::optional<double> parse_port_constant(std::string_view text, const LabPort& port) {
  std::string typed(text);
  // Commas become dots, so a typed "0,5" parses as 0.5.
  std::replace(typed.begin(), typed.end(), ',', '.');
  const auto v = parse_whole_number(typed);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  // Out-of-range input is clamped rather than rejected: with min 0 and max 1, "1.5" yields 1 and
  // "-3" yields 0.
  if (*v < port.min) return port.min;
  if (*v > port.max) return port.max;
  return *v;
}

std::string port_constant_text(const PatchGraphNode& node, const LabPort& port) {
  const auto input = node.inputs.find(port.name);
  // An unset port, or one linked to a node or note, gives empty text, so the field shows only
  // literal constants.
  if (input == node.inputs.end()) return {};
  if (const double* v = input->second.as_constant()) return InstrumentSource::number(*v);
  return {};
}

}  // namespace tonvel_ui::core
