/*
 * Builds small registry records with fixed titles, families, categories, docs and extra fields, so
 * the catalogue and insertion tests can predict the row texts, search text and code derived from
 * them.
 */
#pragma once
// Small registry records for the library's tests.

#include <string>
#include <vector>

#include "tonvel_bridge/registry.hpp"

namespace tonvel_ui::core::library_fixtures {

// The title is the model plus " engine", the family is always "keyboard", and there is one
// parameter, "brightness", and one articulation, "staccato". Each preset gets an empty second
// field.
inline tonvel_bridge::EngineDescription engine(std::string model, std::vector<std::string> presets) {
  tonvel_bridge::EngineDescription e;
  e.model = model;
  e.title = model + " engine";
  e.family = "keyboard";
  e.method = "modal synthesis";
  e.doc = "An engine.";
  for (std::string& p : presets) e.presets.push_back({std::move(p), ""});
  e.params.push_back({"brightness", "scalar", 0, 1, 0.5, {}, {}, true, ""});
  e.articulations = {"staccato"};
  return e;
}

inline tonvel_bridge::EffectDescription effect(std::string kind, std::vector<std::string> presets) {
  tonvel_bridge::EffectDescription e;
  e.kind = kind;
  e.title = kind + " effect";
  e.category = "space";
  e.doc = "An effect.";
  for (std::string& p : presets) e.presets.push_back({std::move(p), ""});
  return e;
}

// Builds the record field by field in order: name, unit, value, two zeros, constant_only, then an
// empty text.
inline tonvel_bridge::PatchPortDescription port(std::string name, std::string unit, double value,
                                                bool constant_only = false) {
  return {std::move(name), std::move(unit), value, 0, 0, constant_only, ""};
}

inline tonvel_bridge::PatchNodeDescription node(std::string kind,
                                                std::vector<tonvel_bridge::PatchPortDescription> ports) {
  tonvel_bridge::PatchNodeDescription n;
  n.kind = kind;
  n.title = kind + " node";
  n.category = "filter";
  n.doc = "A node.";
  n.ports = std::move(ports);
  n.output_rate = "audio";
  return n;
}

}  // namespace tonvel_ui::core::library_fixtures
