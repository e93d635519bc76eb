#pragma once
// The compiled node graph of a patch instrument: nodes of registry patch-node
// kinds whose input ports are fed by constants, by the playing note or by
// other nodes. The evaluator builds it, the program document writes it and
// the modular patch engine runs it; validate is the structural check both the
// evaluator and the engine run first.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_ir::patch {

using registry::Rate;

// A value of the note a voice is playing.
enum class NoteControl : std::uint8_t { Freq, Pitch, Velocity, Gate, Time };

// "freq", "pitch", "velocity", "gate", "time".
std::string_view note_control_name(NoteControl control);

// What feeds one input port.
struct PatchInput {
  struct Const {
    double value = 0.0;
    bool operator==(const Const&) const = default;
  };
  // The output of the node at this position of PatchSpec::nodes.
  struct Node {
    std::uint32_t index = 0;
    bool operator==(const Node&) const = default;
  };
  struct Note {
    NoteControl control = NoteControl::Freq;
    bool operator==(const Note&) const = default;
  };

  std::variant<Const, Node, Note> value;

  static PatchInput constant(double v) { return PatchInput{Const{v}}; }
  static PatchInput node(std::uint32_t index) { return PatchInput{Node{index}}; }
  static PatchInput note(NoteControl control) { return PatchInput{Note{control}}; }

  bool operator==(const PatchInput&) const = default;
};

struct PatchNode {
  // The name written in the graph; used in messages.
  std::string name;
  // A registry patch-node kind, such as "delay".
  std::string kind;
  // Port name to input, in byte order of the port names.
  std::map<std::string, PatchInput> inputs;
  Rate rate = Rate::Audio;
  diag::Span span;

  bool operator==(const PatchNode&) const = default;
};

struct PatchSpec {
  // In definition order; a node is referred to by its position.
  std::vector<PatchNode> nodes;
  // Position of the node whose signal is the instrument's output.
  std::uint32_t output = 0;
  // Position of the node that shapes each voice's amplitude, if any.
  std::optional<std::uint32_t> amp_envelope;

  // The first structural problem as one lower-case clause, or success. Only
  // the record is read: port names and units are the evaluator's business.
  [[nodiscard]] std::expected<void, std::string> validate() const;

  bool operator==(const PatchSpec&) const = default;
};

}  // namespace tonvel_ir::patch
