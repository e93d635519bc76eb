/*
 * Tests the editing helpers that turn a keystroke into a TextEdit: Return, Tab and Shift+Tab, a
 * typed closing brace, and the search for a bracket's opener. Each helper takes the UTF-16 text
 * and the current selection. It returns a range to replace, the replacement and an optional
 * selection to set afterwards, or nullopt when the key needs no special edit. The tests apply each
 * edit with applied() and compare the resulting text and selection. Indentation counts spaces
 * only, four to a level, so tabs and other blanks never count as indent.
 */
#include "tonvel_ui/core/code/editing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tonvel_ui::core {
namespace {

std::u16string spaces(std::size_t n) { return std::u16string(n, u' '); }

// The text after applying an edit.
std::u16string applied(std::u16string text, const TextEdit& edit) {
  // Replaces the edit's range in place; std::u16string::replace throws std::out_of_range if the
  // location lies past the end, so every expected edit must stay inside the text.
  return text.replace(static_cast<std::size_t>(edit.range.location), static_cast<std::size_t>(edit.range.length),
                      edit.replacement);
}

// For example, "    a {" with the caret at 7 keeps four spaces and adds four for the opener,
// giving "\n" plus eight spaces and a caret at 7 + 1 + 8 = 16.
TEST(Editing, Return) {
  struct Case {
    const char* name;
    std::u16string text;
    Utf16Range selection;
    std::u16string result;
    // Where the caret lands after the edit, as a collapsed range.
    std::int64_t caret;
  };
  const Case cases[] = {
      {"keeps the indentation", u"    a", {5, 0}, u"    a\n    ", 10},
      {"opens a block after a brace", u"    a {", {7, 0}, u"    a {\n        ", 16},
      {"puts a following closer on its own line", u"    a {}", {7, 0}, u"    a {\n        \n    }", 16},
      {"any closer after any opener", u"f(]", {2, 0}, u"f(\n    \n]", 7},
      {"tabs are no indentation", u"\tabc", {4, 0}, u"\tabc\n", 5},
      {"blanks after the opener are trimmed", u"f(  \t", {5, 0}, u"f(  \t\n    ", 10},
      {"a no-break space is trimmed too", u"x[\u00A0", {3, 0}, u"x[\u00A0\n    ", 8},
      {"only the text before the caret counts", u"  ab{cd", {4, 0}, u"  ab\n  {cd", 7},
      {"the line starts after a CRLF", u"x\r\n  y{", {7, 0}, u"x\r\n  y{\n      ", 14},
      {"the line starts after U+2028", u"  x\u2028y(", {6, 0}, u"  x\u2028y(\n    ", 11},
      {"a selection is replaced", u"  abc", {3, 2}, u"  a\n  ", 6},
      {"empty text", u"", {0, 0}, u"\n", 1},
  };
  // In the closer case, "    a {}" gets the same sixteen-unit caret, and the "}" moves to its own
  // line at the old indentation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEdit edit = insert_newline(c.text, c.selection);
    EXPECT_EQ(applied(c.text, edit), c.result);
    // Return always moves the caret, so the edit must carry a selection equal to the collapsed
    // expected caret.
    EXPECT_EQ(edit.selection, (Utf16Range{c.caret, 0}));
  }
}

// Shows that a plain caret gets 4 - column % 4 spaces: column 6 gets 2 and column 8 gets 4.
TEST(Editing, TabAtTheCaretReachesTheNextMultipleOfFour) {
  const std::u16string line = u"abcdefghij";
  struct Case {
    std::int64_t column;
    std::size_t inserted;
  };
  for (const Case c : {Case{0, 4}, Case{1, 3}, Case{4, 4}, Case{6, 2}, Case{7, 1}, Case{8, 4}}) {
    // The "x\n" prefix puts the line at offset 2, so the column is counted from the line's start:
    // offset 8 is column 6 and gets two spaces, not the four that offset 8 itself would suggest.
    const std::optional<TextEdit> edit = indent_selection(u"x\n" + line, {2 + c.column, 0}, false);
    ASSERT_TRUE(edit) << c.column;
    EXPECT_EQ(*edit, (TextEdit{{2 + c.column, 0}, spaces(c.inserted), std::nullopt})) << c.column;
  }
}

// With a selection, or with Shift+Tab, whole lines are shifted. The new selection spans the
// changed lines without their last terminator: "    a\n\n    b" is 5 + 1 + 1 + 5 = 12 units, hence
// {0, 12}.
TEST(Editing, IndentAndOutdentLines) {
  struct Case {
    const char* name;
    std::u16string text;
    Utf16Range selection;
    bool outdent;
    std::optional<std::u16string> result;
    Utf16Range selected;
  };
  const Case cases[] = {
      {"Shift+Tab outdents the caret's line by four", u"a\n      b\nc", {8, 0}, true, u"a\n  b\nc", {2, 3}},
      {"two leading spaces lose two", u"  b", {3, 0}, true, u"b", {0, 1}},
      {"nothing to outdent", u"b\n", {0, 0}, true, std::nullopt, {}},
      {"Tab over three lines skips the empty one", u"a\n\nb\nrest", {0, 4}, false, u"    a\n\n    b\nrest", {0, 12}},
      {"a selection ending after a line feed stays on its lines", u"ab\ncd", {0, 3}, false, u"    ab\ncd", {0, 6}},
      {"outdent takes at most four of each line", u"      a\n b\nc", {0, 11}, true, u"  a\nb\nc", {0, 5}},
      {"tabs are not indentation", u"\ta", {0, 2}, true, std::nullopt, {}},
      {"empty text", u"", {0, 0}, true, std::nullopt, {}},
      {"a CRLF line keeps its terminator", u"a\r\nb", {0, 1}, false, u"    a\r\nb", {0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TextEdit> edit = indent_selection(c.text, c.selection, c.outdent);
    // Checks for nothing to do before dereferencing, so a missing edit fails here rather than at
    // *edit.
    ASSERT_EQ(edit.has_value(), c.result.has_value());
    if (!edit) continue;
    EXPECT_EQ(applied(c.text, *edit), *c.result);
    EXPECT_EQ(edit->selection, c.selected);
  }
}

// A "}" typed at a collapsed caret with only spaces before it on the line, and at least four of
// them, removes one level of four. For example, "      ab" at 6 becomes "  }ab".
TEST(Editing, ClosingBraceStepsLeftOnABlankIndentedLine) {
  struct Case {
    const char* name;
    std::u16string text;
    Utf16Range range;
    std::u16string typed;
    std::optional<std::u16string> result;
  };
  const Case cases[] = {
      {"eight spaces leave four", u"{\n        ", {10, 0}, u"}", u"{\n    }"},
      {"exactly four leave none", u"    ", {4, 0}, u"}", u"}"},
      {"a letter before the caret", u"  a", {3, 0}, u"}", std::nullopt},
      {"only three spaces", u"   ", {3, 0}, u"}", std::nullopt},
      {"a tab among the spaces", u"  \t  ", {5, 0}, u"}", std::nullopt},
      {"at the start of a line", u"x\n", {2, 0}, u"}", std::nullopt},
      {"with a selection", u"        ", {4, 4}, u"}", std::nullopt},
      {"another character", u"        ", {8, 0}, u"]", std::nullopt},
      {"text after the caret stays", u"      ab", {6, 0}, u"}", u"  }ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TextEdit> edit = closing_brace(c.text, c.range, c.typed);
    ASSERT_EQ(edit.has_value(), c.result.has_value());
    if (edit) {
      EXPECT_EQ(applied(c.text, *edit), *c.result);
      // This edit sets no selection of its own.
      EXPECT_FALSE(edit->selection);
    }
  }
}

// Looks for the opener only when the character just before a collapsed caret is a closer. The scan
// counts nesting and pays no heed to strings: in "(\")\")" the inner ")" takes the "(", so the
// last ")" has no opener.
TEST(Editing, BracketMatchScansBackFromAClosingBracket) {
  struct Case {
    const char* name;
    std::u16string text;
    Utf16Range selection;
    std::optional<std::int64_t> match;
  };
  // The caret sits at 20,000 and the opener at 0; too_far moves the caret to 20,001, which falls
  // past the scan's reach.
  const std::u16string far_inside = u"(" + std::u16string(19998, u'x') + u")";  // opener 20,000 units back
  const std::u16string too_far = u"(" + std::u16string(19999, u'x') + u")";   // one unit further
  const Case cases[] = {
      {"nested pair", u"((a)", {4, 0}, 1},
      {"outermost", u"{[()]}", {6, 0}, 0},
      {"square brackets", u"a[b[c]]", {7, 0}, 1},
      {"brackets in strings count", u"(\")\")", {5, 0}, std::nullopt},
      {"wrong opener", u"(]", {2, 0}, std::nullopt},
      {"an opening bracket is not matched", u"()", {1, 0}, std::nullopt},
      {"not after a bracket", u"(a)b", {4, 0}, std::nullopt},
      {"non-empty selection", u"((a)", {3, 1}, std::nullopt},
      {"caret at the start", u")", {0, 0}, std::nullopt},
      {"within the scan limit", far_inside, {20000, 0}, 0},
      {"beyond the scan limit", too_far, {20001, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matching_open_bracket(c.text, c.selection), c.match) << c.name;
  }
}

}  // namespace
}  // namespace tonvel_ui::core
