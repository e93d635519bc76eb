/*
 * Builds the editor's syntax colour themes from one table that holds, for each class, a light and
 * dark colour for two themes. Static checks make the table hold exactly one row per class, in
 * class-number order. Both themes are built once, on the first call to `all()`. The named getters
 * and the id lookup return references into that vector, and `color` falls back to the plain text
 * colour.
 */
#include "tonvel_ui/core/code/syntax_theme.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_design::core::DynamicColor;
using tonvel_design::core::hex;

// One row per class, in class-number order: aurora light and dark, then
// graphite light and dark (0xRRGGBB).
struct ThemeRow {
  // Each theme has a light and a dark colour for its own pair.
  SyntaxClass kind;
  std::uint32_t aurora_light, aurora_dark, graphite_light, graphite_dark;
};
constexpr ThemeRow kThemeRows[] = {
    {SyntaxClass::Keyword, 0x5B32C8, 0xB7A6FF, 0x24243A, 0xFFFFFF},
    {SyntaxClass::Identifier, 0x1B1B22, 0xE6E6EE, 0x2A2A33, 0xD8D8E0},
    {SyntaxClass::Number, 0x9A4A00, 0xF5B36B, 0x5A4A2A, 0xD9C9A3},
    {SyntaxClass::Unit, 0x8A5A00, 0xE8C27A, 0x5A4A2A, 0xC9B98F},
    {SyntaxClass::Note, 0x006E96, 0x6BDBFF, 0x2A4A5A, 0xA9D4E6},
    {SyntaxClass::String, 0x1F7A3D, 0x8FE3A2, 0x3A5A3A, 0xB4D9B4},
    {SyntaxClass::Comment, 0x6B6B78, 0x8A8A9A, 0x70707C, 0x80808E},
    {SyntaxClass::Operator, 0x4A4A57, 0xB4B4C4, 0x50505C, 0xA8A8B6},
    {SyntaxClass::Punctuation, 0x4A4A57, 0xA4A4B4, 0x50505C, 0x9A9AA8},
    {SyntaxClass::Type, 0x0B6E6E, 0x74E0D4, 0x2A5A5A, 0xA6DAD4},
    {SyntaxClass::Function, 0x8A2E7A, 0xF29BE0, 0x4A3A5A, 0xD0BCE6},
    {SyntaxClass::Parameter, 0x3F5FA8, 0x9DB8FF, 0x3A4A6A, 0xB0C2E6},
    {SyntaxClass::Instrument, 0xA83258, 0xFF9DB5, 0x5A3A45, 0xE6B4C4},
    {SyntaxClass::Error, 0xC92A2A, 0xFF6B6B, 0xC92A2A, 0xFF6B6B},
};
// Together with the order check below, this makes every class appear exactly once in the table.
static_assert(std::size(kThemeRows) == kSyntaxClassCount);
// Row i must hold class i, so the table reads in the same order as the `colors` slots it fills.
constexpr bool rows_in_class_order() {
  for (std::size_t i = 0; i < std::size(kThemeRows); ++i) {
    if (static_cast<std::size_t>(kThemeRows[i].kind) != i) return false;
  }
  return true;
}
static_assert(rows_in_class_order());

// The light colour comes first, then the dark.
DynamicColor pair(std::uint32_t light, std::uint32_t dark) { return {hex(light), hex(dark)}; }

// `graphite` chooses which pair of columns fills the slots. The text colour is copied only after
// the loop, because it reads the identifier slot that the loop fills.
SyntaxTheme make_theme(std::string id, std::string name, bool graphite) {
  SyntaxTheme theme{std::move(id), std::move(name), {}, {}};
  for (const ThemeRow& row : kThemeRows) {
    theme.colors[static_cast<std::size_t>(row.kind)] =
        graphite ? pair(row.graphite_light, row.graphite_dark) : pair(row.aurora_light, row.aurora_dark);
  }
  // Text no token covers takes the identifier colour.
  theme.text = *theme.colors[static_cast<std::size_t>(SyntaxClass::Identifier)];
  return theme;
}

}  // namespace

// A function-local static, built once and shared by every caller. Its order is what `aurora()`
// (index 0) and `graphite()` (index 1) rely on.
const std::vector<SyntaxTheme>& SyntaxTheme::all() {
  static const std::vector<SyntaxTheme> themes{make_theme("aurora", "Aurora", false),
                                               make_theme("graphite", "Graphite", true)};
  return themes;
}

const SyntaxTheme& SyntaxTheme::aurora() { return all()[0]; }
const SyntaxTheme& SyntaxTheme::graphite() { return all()[1]; }

// An unknown id never fails: it yields Aurora.
const SyntaxTheme& SyntaxTheme::with_id(std::string_view id) {
  for (const SyntaxTheme& theme : all()) {
    if (theme.id == id) return theme;
  }
  return aurora();
}

// A class number past the slots, or an unfilled slot, falls back to the text colour.
DynamicColor SyntaxTheme::color(SyntaxClass kind) const {
  const auto index = static_cast<std::size_t>(kind);
  if (index < colors.size() && colors[index]) return *colors[index];
  return text;
}

}  // namespace tonvel_ui::core
