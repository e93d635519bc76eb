/*
 * Builds small LabParam, LabEngine, LabPort, LabPatchNode and LabRegistry records in code for the
 * lab tests. Each builder fills only the fields a test passes in and fixes the rest: engines are
 * always pitched, "plucked" and ranged 28..76, a port's doc is "The <name>.", and a node's title
 * and doc are "Title of <kind>" and "Doc of <kind>". Tests can therefore assert on texts derived
 * from these fixed strings. `patch_registry` uses `port` and `node_kind` to assemble four patch
 * node kinds with ports in a fixed order.
 */
#pragma once
// Small registry records for the instrument lab's tests, built in code so
// that each test shows the parameters it depends on.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core::lab_fixtures {

// The range comes before the default, and the default is 0 when omitted.
inline LabParam param(std::string name, std::string unit, double min, double max, double default_value = 0) {
  LabParam p;
  p.name = std::move(name);
  p.unit = std::move(unit);
  p.min = min;
  p.max = max;
  p.default_value = default_value;
  return p;
}

inline LabParam choice_param(std::string name, std::vector<std::string> choices,
                             std::optional<std::string> default_choice = std::nullopt) {
  // A choice parameter has unit "choice" and a 0..0 range; its options live in `choices`.
  LabParam p = param(std::move(name), "choice", 0, 0);
  p.choices = std::move(choices);
  p.default_choice = std::move(default_choice);
  return p;
}

inline LabEngine engine(std::string model, std::vector<LabParam> params, std::vector<std::string> presets = {}) {
  LabEngine e;
  e.model = std::move(model);
  e.title = e.model;
  e.family = "plucked";
  e.range = {28, 76};
  e.params = std::move(params);
  // Each name becomes a preset with one fixed description and empty contents. `presets` is taken
  // by value so its names can be moved out.
  for (std::string& name : presets) e.presets.push_back(LabPreset{std::move(name), "A preset.", {}, {}});
  e.pitched = true;
  return e;
}

inline LabPort port(std::string name, std::string unit, double default_value, double min, double max,
                    bool constant_only = false) {
  // The doc is built before `name` is moved into the record, which would otherwise leave it empty.
  std::string doc = "The " + name + ".";
  return LabPort{std::move(name), std::move(unit), default_value, min, max, constant_only, std::move(doc)};
}

inline LabPatchNode node_kind(std::string kind, std::string category, std::vector<LabPort> ports,
                              std::string rate = "audio") {
  std::string title = "Title of " + kind;
  std::string doc = "Doc of " + kind;
  return LabPatchNode{std::move(kind), std::move(title), std::move(category),
                      std::move(doc),  std::move(ports), std::move(rate)};
}

// The node kinds the default patch graph uses, with their ports in the
// order the patch source writes them.
inline LabRegistry patch_registry() {
  LabRegistry r;
  r.patch_nodes.push_back(node_kind("saw", "oscillators", {port("freq", "hertz", 440, 0, 20000)}));
  r.patch_nodes.push_back(node_kind("adsr", "envelopes",
                                    {port("attack", "seconds", 0.01, 0, 10), port("decay", "seconds", 0.1, 0, 10),
                                     port("sustain", "scalar", 0.7, 0, 1), port("release", "seconds", 0.2, 0, 10)},
                                    "control"));
  r.patch_nodes.push_back(node_kind(
      "lowpass", "filters",
      {port("in", "scalar", 0, -1, 1), port("cutoff", "hertz", 1000, 20, 20000), port("q", "scalar", 0.707, 0.1, 20)}));
  r.patch_nodes.push_back(
      node_kind("delay", "effects", {port("in", "scalar", 0, -1, 1), port("time", "seconds", 0.25, 0, 2, true)}));
  return r;
}

}  // namespace tonvel_ui::core::lab_fixtures
