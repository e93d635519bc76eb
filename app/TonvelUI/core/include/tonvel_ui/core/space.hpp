#pragma once
// The workspaces a document window shows, one at a time, in the one order
// every list of them uses (the toolbar's picker, the menu with its
// Ctrl+1…9 shortcuts, the palette). Each has the identifier it is stored
// under, its English title (the key of its translation) and its symbol.

#include <array>
#include <optional>
#include <string_view>

namespace tonvel_ui::core {

enum class Space { code, compiler, studio, waveLab, instrumentLab, score, documentation, library, assistant };

struct SpaceRow {
  Space space;
  std::string_view raw;     // the stored identifier, also its id
  std::string_view title;   // shown translated
  std::string_view symbol;  // a symbol name of the design system
};

inline constexpr std::array<SpaceRow, 9> kSpaces{{
    {Space::code, "code", "Code", "chevron.left.forwardslash.chevron.right"},
    {Space::compiler, "compiler", "Compiler", "cpu"},
    {Space::studio, "studio", "Studio", "slider.horizontal.3"},
    {Space::waveLab, "waveLab", "WaveLab", "waveform.path.ecg"},
    {Space::instrumentLab, "instrumentLab", "Instruments", "pianokeys"},
    {Space::score, "score", "Score", "music.note.list"},
    {Space::documentation, "documentation", "Docs", "book"},
    {Space::library, "library", "Library", "square.grid.2x2"},
    {Space::assistant, "assistant", "Assistant", "sparkles"},
}};

// The rows are in enum order, so a space's row is found by its value.
constexpr const SpaceRow& row(Space space) { return kSpaces[static_cast<std::size_t>(space)]; }

// The space whose identifier is exactly `raw` (case matters); none for any
// other text, the titles included.
std::optional<Space> space_from_raw(std::string_view raw);

}  // namespace tonvel_ui::core
