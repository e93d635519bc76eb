#pragma once
// What the editor's keys do to the text, each as a function from the text
// and the selection (UTF-16 units) to one replacement and, where the rule
// sets one, the selection after it. The indentation unit is four spaces;
// tab characters are never inserted and do not count as indentation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/code/offset_map.hpp"

namespace tonvel_ui::core {

inline constexpr std::int64_t kIndentWidth = 4;

struct TextEdit {
  Utf16Range range;
  std::u16string replacement;
  // None: the caret stays where replacing leaves it (after the new text).
  std::optional<Utf16Range> selection;

  bool operator==(const TextEdit&) const = default;
};

// Return: a line feed and the indentation (spaces only) of the text before
// the caret on its line, four spaces deeper after an opening bracket. When
// a closing bracket follows the caret, it moves to a line of its own at the
// old indentation and the caret stays on the deeper middle line.
TextEdit insert_newline(std::u16string_view text, Utf16Range selection);

// Tab and Shift+Tab. A plain Tab inserts spaces up to the next multiple of
// four columns. A Tab over a selection indents every non-empty line of it
// by four; Shift+Tab outdents each line by up to four spaces. None when the
// lines would not change.
std::optional<TextEdit> indent_selection(std::u16string_view text, Utf16Range selection, bool outdent);

// A typed "}" with no selection on a line holding only spaces (at least
// four) before the caret: those spaces lose four and the brace follows.
// None when the typed text should go in as typed.
std::optional<TextEdit> closing_brace(std::u16string_view text, Utf16Range range, std::u16string_view typed);

// How far back the bracket scan looks, in UTF-16 units.
inline constexpr std::int64_t kBracketScanLimit = 20000;

// The opening bracket matching a closing bracket just before an empty
// selection, scanning at most kBracketScanLimit units back; brackets in
// strings and comments count like any others.
std::optional<std::int64_t> matching_open_bracket(std::u16string_view text, Utf16Range selection);

}  // namespace tonvel_ui::core
