/*
 * Computes editor edits as TextEdit values without changing the text: newline with auto-indent,
 * indenting or outdenting a selection, dedent when a closing brace is typed, and a backward search
 * for the bracket that matches the one before the caret. Indentation is made of plain spaces in
 * steps of kIndentWidth, and offsets are UTF-16 units clamped into the text first.
 */
#include "tonvel_ui/core/code/editing.hpp"

#include <algorithm>
#include <vector>

#include "tonvel_ui/core/code/text_lines.hpp"

namespace tonvel_ui::core {
namespace {

// White space as a trimmed line sees it: tab and the space separators.
bool is_blank(char16_t c) {
  switch (c) {
    case u'\t':
    case u' ':
    case u'\u00A0':
    case u'\u1680':
    case u'\u202F':
    case u'\u205F':
    case u'\u3000':
      return true;
    default:
      return c >= u'\u2000' && c <= u'\u200A';
  }
}

bool is_opening_bracket(char16_t c) { return c == u'{' || c == u'[' || c == u'('; }
bool is_closing_bracket(char16_t c) { return c == u'}' || c == u']' || c == u')'; }

// Counts only U+0020 spaces, not tabs, and an all-space line returns its full length.
std::int64_t leading_spaces(std::u16string_view line) {
  const std::size_t n = line.find_first_not_of(u' ');
  return static_cast<std::int64_t>(n == std::u16string_view::npos ? line.size() : n);
}

std::int64_t length_of(std::u16string_view s) { return static_cast<std::int64_t>(s.size()); }

}  // namespace

TextEdit insert_newline(std::u16string_view text, Utf16Range selection) {
  const std::int64_t location = clamp_offset(text, selection.location);
  const std::int64_t start = line_start(text, location);
  const std::u16string_view prefix = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(location - start));
  const std::int64_t old_indent = leading_spaces(prefix);
  std::int64_t indent = old_indent;

  // Trailing blanks are skipped, so "foo {  " still ends in an opening bracket and adds one indent
  // level.
  std::size_t last = prefix.size();
  while (last > 0 && is_blank(prefix[last - 1])) --last;
  const bool opened = last > 0 && is_opening_bracket(prefix[last - 1]);
  if (opened) indent += kIndentWidth;

  std::u16string insertion = u"\n" + std::u16string(static_cast<std::size_t>(indent), u' ');
  const std::int64_t caret = location + length_of(insertion);
  // Between a pair like "{|}" the closing bracket moves to its own line at the old indent, while
  // the caret, computed above, stays on the indented middle line.
  if (opened && location < length_of(text) && is_closing_bracket(text[static_cast<std::size_t>(location)])) {
    insertion += u"\n" + std::u16string(static_cast<std::size_t>(old_indent), u' ');
  }
  return {{location, std::max<std::int64_t>(selection.length, 0)}, std::move(insertion), Utf16Range{caret, 0}};
}

std::optional<TextEdit> indent_selection(std::u16string_view text, Utf16Range selection, bool outdent) {
  const std::int64_t location = clamp_offset(text, selection.location);
  if (selection.length <= 0 && !outdent) {
    const std::int64_t column = location - line_start(text, location);
    // With no selection, spaces are inserted up to the next multiple of kIndentWidth: with a width
    // of 4 and the caret at column 6, two spaces go in.
    const std::int64_t spaces = kIndentWidth - column % kIndentWidth;
    return TextEdit{{location, 0}, std::u16string(static_cast<std::size_t>(spaces), u' '), std::nullopt};
  }

  // Otherwise every whole line the selection touches is rewritten, including the caret's line when
  // outdenting with an empty selection.
  const Utf16Range lines = line_range(text, {location, selection.length});
  const std::u16string_view block = slice(text, lines);
  std::vector<std::u16string_view> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t feed = block.find(u'\n', from);
    pieces.push_back(block.substr(from, feed == std::u16string_view::npos ? std::u16string_view::npos : feed - from));
    if (feed == std::u16string_view::npos) break;
    from = feed + 1;
  }
  // A final line feed is split off, re-added after rebuilding, and left out of the new selection's
  // length.
  const bool trailing_feed = pieces.back().empty() && pieces.size() > 1;
  if (trailing_feed) pieces.pop_back();

  std::u16string result;
  result.reserve(block.size() + pieces.size() * kIndentWidth);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) result += u'\n';
    std::u16string_view line = pieces[i];
    if (outdent) {
      line.remove_prefix(static_cast<std::size_t>(std::min(kIndentWidth, leading_spaces(line))));
    } else if (!line.empty()) {
      result.append(static_cast<std::size_t>(kIndentWidth), u' ');
    }
    result += line;
  }
  if (trailing_feed) result += u'\n';
  // An unchanged block, such as outdenting lines with no leading spaces, yields no edit.
  if (result == block) return std::nullopt;
  const std::int64_t selected = length_of(result) - (trailing_feed ? 1 : 0);
  return TextEdit{lines, std::move(result), Utf16Range{lines.location, selected}};
}

std::optional<TextEdit> closing_brace(std::u16string_view text, Utf16Range range, std::u16string_view typed) {
  if (typed != u"}" || range.length != 0) return std::nullopt;
  const std::int64_t location = clamp_offset(text, range.location);
  const std::int64_t start = line_start(text, location);
  const std::u16string_view before = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(location - start));
  // Applies only when everything before the caret on its line is spaces, at least kIndentWidth of
  // them; they are replaced by one level fewer plus the brace, so 8 spaces become 4 spaces and
  // "}".
  if (before.empty() || leading_spaces(before) != length_of(before) || length_of(before) < kIndentWidth) {
    return std::nullopt;
  }
  std::u16string replacement(before.size() - kIndentWidth, u' ');
  replacement += u'}';
  return TextEdit{{start, length_of(before)}, std::move(replacement), std::nullopt};
}

std::optional<std::int64_t> matching_open_bracket(std::u16string_view text, Utf16Range selection) {
  if (selection.length != 0) return std::nullopt;
  const std::int64_t caret = clamp_offset(text, selection.location);
  if (caret == 0) return std::nullopt;
  const char16_t closing = text[static_cast<std::size_t>(caret - 1)];
  char16_t opening = 0;
  switch (closing) {
    case u')': opening = u'('; break;
    case u']': opening = u'['; break;
    case u'}': opening = u'{'; break;
    default: return std::nullopt;
  }
  // The scan stops kBracketScanLimit units back, so an opener further away reports no match.
  const std::int64_t lowest = std::max<std::int64_t>(0, caret - kBracketScanLimit);
  std::int64_t depth = 0;
  // The closer before the caret sets depth to 1, nested pairs raise and lower it, and the opener
  // met at depth 1 is the match; brackets inside strings or comments count too.
  for (std::int64_t i = caret - 1; i >= lowest; --i) {
    const char16_t c = text[static_cast<std::size_t>(i)];
    if (c == closing) {
      ++depth;
    } else if (c == opening) {
      if (depth == 1) return i;
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core
