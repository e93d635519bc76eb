// The scanners behind the library's code insertion. They read only ASCII
// delimiters, so byte offsets in UTF-8 text are safe positions.

#include "tonvel_ui/core/library/library_insertion.hpp"

namespace tonvel_ui::core {

std::optional<std::size_t> LibraryInsertion::matching_brace(std::string_view source, std::size_t from) {
  long depth = 0;
  bool in_string = false;
  std::size_t i = from;
  while (i < source.size()) {
    const char c = source[i];
    if (in_string) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') in_string = false;
      ++i;
      continue;
    }
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == '"') {
      in_string = true;
    } else if (c == '/' && next == '/') {
      const std::size_t line_end = source.find('\n', i);
      if (line_end == std::string_view::npos) return std::nullopt;
      i = line_end;
    } else if (c == '/' && next == '*') {
      // The close is searched from the opening's own "*", so "/*/" is a
      // whole comment.
      const std::size_t close = source.find("*/", i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 2;
      continue;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 1) return i;
      --depth;
    }
    ++i;
  }
  return std::nullopt;
}

std::optional<BraceSpan> LibraryInsertion::composition_body(std::string_view source) {
  static constexpr std::string_view kWord = "composition";
  for (std::size_t at = source.find(kWord); at != std::string_view::npos; at = source.find(kWord, at + 1)) {
    const std::size_t line_start = at == 0 ? 0 : source.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const std::string_view before = source.substr(line_start, at - line_start);
    if (before.find_first_not_of(" \t") != std::string_view::npos) continue;
    const std::size_t open = source.find('{', at + kWord.size());
    if (open == std::string_view::npos) continue;
    if (auto close = matching_brace(source, open)) return BraceSpan{open, *close};
  }
  return std::nullopt;
}

std::optional<BraceSpan> LibraryInsertion::last_track_body(std::string_view source) {
  static constexpr std::string_view kWord = "instrument ";
  const auto body = composition_body(source);
  if (!body || body->open + 1 >= body->close) return std::nullopt;
  std::optional<BraceSpan> last;
  std::size_t scan = body->open + 1;
  while (scan < body->close) {
    const std::string_view range = source.substr(0, body->close);
    const std::size_t at = range.find(kWord, scan);
    if (at == std::string_view::npos) break;
    const std::size_t after = at + kWord.size();
    const std::size_t open = range.find('{', after);
    scan = at + 1;
    // A track names its instrument after a colon; a definition has none.
    if (open == std::string_view::npos || range.substr(after, open - after).find(':') == std::string_view::npos) {
      continue;
    }
    const auto close = matching_brace(source, open);
    if (!close || *close >= body->close) continue;
    last = BraceSpan{open, *close};
    scan = *close + 1;
  }
  return last;
}

}  // namespace tonvel_ui::core
