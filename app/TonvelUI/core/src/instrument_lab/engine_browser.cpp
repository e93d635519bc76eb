/*
 * Prepares the engine browser. It groups the registry's engines by family, orders the families by
 * kEngineFamilyOrder, and builds the titles and detail lines shown for an engine and its chosen
 * preset. The family groups hold pointers into registry.engines, so that vector must stay alive
 * and unchanged while the result is used.
 */
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"

#include <algorithm>

#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"

namespace tonvel_ui::core {

namespace {

// Unlisted families rank after every listed one.
constexpr std::size_t kUnlistedFamilyRank = 99;

// Returns the position in kEngineFamilyOrder, or kUnlistedFamilyRank for a family that is not
// listed.
std::size_t family_rank(std::string_view family) {
  const auto at = std::find(kEngineFamilyOrder.begin(), kEngineFamilyOrder.end(), family);
  return at == kEngineFamilyOrder.end() ? kUnlistedFamilyRank
                                        : static_cast<std::size_t>(at - kEngineFamilyOrder.begin());
}

}  // namespace

// Grouping keeps families in first-seen order and engines in registry order within each family.
// The sort then places listed families by rank, and unlisted ones alphabetically after them.
std::vector<EngineFamily> engine_families(const LabRegistry& registry) {
  std::vector<EngineFamily> families;
  for (const LabEngine& engine : registry.engines) {
    auto at =
        std::find_if(families.begin(), families.end(), [&](const EngineFamily& f) { return f.name == engine.family; });
    if (at == families.end()) {
      families.push_back({engine.family, {}});
      at = families.end() - 1;
    }
    at->engines.push_back(&engine);
  }
  std::sort(families.begin(), families.end(), [](const EngineFamily& a, const EngineFamily& b) {
    const std::size_t ra = family_rank(a.name);
    const std::size_t rb = family_rank(b.name);
    return ra != rb ? ra < rb : a.name < b.name;
  });
  return families;
}

std::string engine_family_title(std::string_view family) { return lab_text::capitalized(family); }

std::string engine_row_subtitle(const LabEngine& engine) {
  return engine.model + " \u00B7 " + std::to_string(engine.presets.size()) + " presets";
}

// Reads low and high from the first two entries of range. Fewer than two entries give a default
// NoteRange.
NoteRange engine_range(const LabEngine& engine) {
  if (engine.range.size() < 2) return {};
  return {engine.range[0], engine.range[1]};
}

std::string engine_method_line(const LabEngine& engine) { return "Method: " + engine.method; }

// Unpitched engines get a marker before the articulations. An empty articulation list leaves the
// line ending in "articulations: ".
std::string engine_range_line(const LabEngine& engine) {
  namespace format = tonvel_design::core::format;
  const NoteRange range = engine_range(engine);
  std::string line = "Range " + format::note_name(static_cast<double>(range.low)) + " \u2013 " +
                     format::note_name(static_cast<double>(range.high));
  if (!engine.pitched) line += " \u00B7 unpitched";
  line += " \u00B7 articulations: ";
  for (std::size_t i = 0; i < engine.articulations.size(); ++i) {
    if (i > 0) line += ", ";
    line += engine.articulations[i];
  }
  return line;
}

// Returns nothing when no preset is chosen or when the chosen name is not among the engine's
// presets.
std::optional<std::string> engine_preset_line(const LabEngine& engine, const InstrumentDraft& draft) {
  if (!draft.preset) return std::nullopt;
  for (const LabPreset& preset : engine.presets) {
    if (preset.name != *draft.preset) continue;
    return "Preset " + preset.name + ": " + preset.doc +
           " Its values are applied inside the engine; the sliders show the model's defaults until you move them, "
           "and what you move overrides the preset.";
  }
  return std::nullopt;
}

// Slot 0 is A; any other slot is treated as B.
std::string_view copy_button_title(int active_slot) { return active_slot == 0 ? "Copy A \u2192 B" : "Copy B \u2192 A"; }

}  // namespace tonvel_ui::core
