#pragma once
// One draft of an instrument in the instrument lab: the engine it is built
// on and what the composer has set on top of the engine's defaults and the
// preset. A plain value; two drafts are equal when every field is. Every
// edit of the lab is a copy of the active draft with one entry changed.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

struct InstrumentDraft {
  // As typed; every writer passes it through InstrumentSource::sanitized_name.
  std::string name;
  // The engine's model name in the registry ("plucked_string", "patch").
  std::string model;
  std::optional<std::string> preset;
  // Numbers, choices and lists the composer set; an absent name keeps the
  // engine's default (or the preset's value).
  std::map<std::string, double> values;
  std::map<std::string, std::string> choices;
  // Parameters of the units "hertz_list" and "scalar_list".
  std::map<std::string, std::vector<double>> lists;
  // The node lines of a patch instrument (between "graph {" and "}"); none
  // for other models, and for a patch draft that takes the default graph.
  std::optional<std::string> graph;

  bool operator==(const InstrumentDraft&) const = default;
};

// The lab's two comparison slots and what a fresh draft is called in each.
inline constexpr int kDraftSlots = 2;
inline constexpr std::string_view kSlotDraftNames[kDraftSlots] = {"LabInstrument", "LabInstrumentB"};
// The engine a lab starts with when none is remembered.
inline constexpr std::string_view kDefaultLabModel = "plucked_string";
// The model of patch instruments, the one whose drafts carry a graph.
inline constexpr std::string_view kPatchModel = "patch";

// A fresh draft of `model` for slot 0 or 1: the slot's name, no preset, no
// values, and for the patch model the default graph. A slot outside 0…1
// counts as slot 1.
InstrumentDraft fresh_draft(int slot, std::string_view model);

}  // namespace tonvel_ui::core
