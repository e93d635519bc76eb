#pragma once
// The texts and rules of one input row of the patch editor's inspector: what
// currently feeds the port, its unit and range, which nodes may feed it, and
// the reading of a typed constant.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

// The fields of the playing note a port can read, in menu order.
inline constexpr std::array<std::string_view, 5> kPatchNoteFields = {"freq", "pitch", "velocity", "gate", "time"};

// The menu title: "default (300ms)", "5ms", "← osc" or "note.freq".
std::string port_summary(const PatchGraph& graph, const PatchGraphNode& node, const LabPort& port);

// The unit's abbreviation and the range: "Hz · 20 … 20000"; "0 … 1" for a
// unit without one.
std::string port_unit_text(const LabPort& port);

// The row's help: the port's doc, a line feed, "Range 20 … 20000".
std::string port_help(const LabPort& port);

// The nodes the port may read, in node order: every earlier node, and for
// the "in" port of a delay every later one too; never the node itself. None
// for a port that takes constants only.
std::vector<std::int64_t> port_candidates(const PatchGraph& graph, const PatchGraphNode& node, const LabPort& port);

// A candidate's menu entry: "osc (saw)".
std::string port_candidate_title(const PatchGraph& graph, std::int64_t index);

// The constant typed for the port: a decimal comma read as a point, the
// whole text a finite number, clamped into the port's range. None leaves
// everything as it was.
std::optional<double> parse_port_constant(std::string_view text, const LabPort& port);

// What the constant field shows: the stored constant as a plain number in
// the port's base unit, or nothing when the port is not fed a constant.
std::string port_constant_text(const PatchGraphNode& node, const LabPort& port);

}  // namespace tonvel_ui::core
