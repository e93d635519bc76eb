#pragma once
// The instrument lab's engine browser and the texts that describe the chosen
// engine: engines grouped by family in a fixed order of families, and the
// lines of the inspector's description.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

// Families in the browser's order; any other family comes after them.
inline constexpr std::array<std::string_view, 10> kEngineFamilyOrder = {
    "keyboard", "plucked", "bowed", "woodwind", "brass", "organ", "bass", "synth", "percussion", "voice"};

struct EngineFamily {
  std::string name;
  // In registry order.
  std::vector<const LabEngine*> engines;
};

// The registry's engines by family: listed families in their order, then
// the others by name (byte order).
std::vector<EngineFamily> engine_families(const LabRegistry& registry);

// A section's header: the family with every word capitalised.
std::string engine_family_title(std::string_view family);
// A row's second line: "plucked_string · 3 presets" (also for 1 and 0).
std::string engine_row_subtitle(const LabEngine& engine);

// The playable range, lowest then highest note; 0…127 for an engine whose
// range holds fewer than two entries.
struct NoteRange {
  std::int64_t low = 0;
  std::int64_t high = 127;
  // min(max(note, low), high): with low above high, the high end wins.
  std::int64_t clamp(std::int64_t note) const { return std::min(std::max(note, low), high); }
};
NoteRange engine_range(const LabEngine& engine);

// "Method: " and the method.
std::string engine_method_line(const LabEngine& engine);
// "Range A0 – C8 · unpitched · articulations: legato, staccato".
std::string engine_range_line(const LabEngine& engine);
// "Preset Warm: doc Its values are applied …" when the draft names a preset
// the engine has; none otherwise.
std::optional<std::string> engine_preset_line(const LabEngine& engine, const InstrumentDraft& draft);

// The copy button of the header: "Copy A → B" on slot A, "Copy B → A" on B.
std::string_view copy_button_title(int active_slot);

namespace lab_text {
inline constexpr std::string_view kNoEngineTitle = "No engine";
inline constexpr std::string_view kNoEngineMessage = "The registry of instrument engines is empty in this build.";
inline constexpr std::string_view kSlotHelp = "Two versions of the instrument: switch between them and play to compare";
}  // namespace lab_text

}  // namespace tonvel_ui::core
