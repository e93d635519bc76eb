#pragma once
// The graph of a patch instrument: nodes of the registry's patch-node kinds
// whose input ports are fed by constants, by other nodes or by fields of the
// playing note. Read back from a compiled program, laid out in columns for
// the patch editor, and written as patch source text, which becomes the
// draft's graph. Plain values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

// The three sources of an input port's signal.
struct PatchConstant {
  double value = 0;
  bool operator==(const PatchConstant&) const = default;
};
struct PatchNodeRef {
  std::int64_t index = 0;
  bool operator==(const PatchNodeRef&) const = default;
};
struct PatchNoteField {
  std::string field;
  bool operator==(const PatchNoteField&) const = default;
};

// What feeds one input port: a constant, the signal of another node (by
// index), or a field of the playing note ("freq", "pitch", …).
struct PatchInputValue {
  using Constant = PatchConstant;
  using Node = PatchNodeRef;
  using Note = PatchNoteField;

  std::variant<Constant, Node, Note> value;

  static PatchInputValue constant(double v) { return {Constant{v}}; }
  static PatchInputValue node(std::int64_t index) { return {Node{index}}; }
  static PatchInputValue note(std::string field) { return {Note{std::move(field)}}; }

  // The payload of the case, or null for the other cases.
  const double* as_constant() const;
  const std::int64_t* as_node() const;
  const std::string* as_note() const;

  bool operator==(const PatchInputValue&) const = default;
};

struct PatchGraphNode {
  // The node's position in the graph's list.
  std::int64_t index = 0;
  // Its name in source; empty or starting with "_" for a node without one.
  std::string name;
  // A patch-node kind of the registry.
  std::string kind;
  // By port name; a port not here takes its default.
  std::map<std::string, PatchInputValue> inputs;
  // "audio" or "control", as the compiler reports it.
  std::string rate = "audio";

  bool operator==(const PatchGraphNode&) const = default;
};

struct PatchGraph {
  // The node at position i has index i.
  std::vector<PatchGraphNode> nodes;
  // The node whose signal is the instrument's output.
  std::int64_t output = 0;
  // The node serving as amplitude envelope; may name an index outside the
  // list.
  std::optional<std::int64_t> amp_envelope;

  // The patch of a compiled program's first track; none when that track is
  // not a readable patch instrument or its output names no node.
  static std::optional<PatchGraph> parse(std::string_view program_json);

  // One line per node, "node NAME = kind(port: value, …)", then "out NAME";
  // ports the registry lists for the kind first, in its order, then the
  // others by name. No line feed after the last line; the amplitude
  // envelope is not written.
  std::string source(const LabRegistry& registry) const;

  // The name that stands for a node in every text: its own name when it has
  // one; otherwise "n" and the index, or, when a named node already uses
  // that, the first of "n<i>_2", "n<i>_3", … no named node uses.
  std::string source_name(std::int64_t index) const;

  // The column of every node: 0 without forward inputs, else one more than
  // the largest column among the earlier nodes it reads. Inputs from itself,
  // from later nodes (feedback) and from no node (a negative or too large
  // index) do not count.
  std::vector<std::int64_t> columns() const;

  // Whether any node, itself included, reads the node, or it is the output.
  bool is_read(std::int64_t index) const;

  bool operator==(const PatchGraph&) const = default;
};

}  // namespace tonvel_ui::core
