#pragma once
// What one restyle of the editor draws, computed from the whole text: the
// look of every stretch that a syntax token or a diagnostic of the shown
// file covers, line by line; the diagnostics' underlined ranges with their
// tooltips; and the gutter's marker of each line that has a diagnostic.
//
// Tokens are applied in the order the engine gives them, each adding to
// what earlier ones set (its colour; semibold for a keyword, oblique for a
// comment); diagnostics then add their underline. A token is kept only when
// it covers at least one unit within the text. A diagnostic covers at least
// one character: an empty range takes the character after it, a range at or
// past the end the last character; in an empty text there is nothing to
// underline.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/code/offset_map.hpp"

namespace tonvel_ui::core {

using tonvel_bridge::DiagnosticSeverity;

struct TextStyle {
  std::optional<tonvel_bridge::SyntaxClass> kind;
  bool semibold = false;
  bool oblique = false;
  std::optional<DiagnosticSeverity> underline;

  bool operator==(const TextStyle&) const = default;
};

// A stretch of one line with one look; `start` counts from the line's start.
struct StyleRun {
  std::int64_t start = 0;
  std::int64_t length = 0;
  TextStyle style;

  bool operator==(const StyleRun&) const = default;
};

struct DiagnosticMark {
  Utf16Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  // "CODE: message", shown as plain text.
  std::string tooltip;

  bool operator==(const DiagnosticMark&) const = default;
};

struct Restyle {
  // The runs of every line (lines end at line feeds), line after line, in
  // order, only where something applies; line i's are those from
  // line_first[i] to line_first[i + 1].
  std::vector<StyleRun> runs;
  std::vector<std::size_t> line_first;
  // The diagnostics of the shown file, in list order.
  std::vector<DiagnosticMark> marks;
  // Line (1-based, as the diagnostic gives it) to its most severe diagnostic.
  std::map<std::int64_t, DiagnosticSeverity> markers;

  std::size_t line_count() const { return line_first.empty() ? 0 : line_first.size() - 1; }
  std::span<const StyleRun> line(std::size_t i) const {
    return {runs.data() + line_first[i], line_first[i + 1] - line_first[i]};
  }
};

// `text` is the editor's text in UTF-16 and `map` the map of its UTF-8
// form; diagnostics of files other than `path` are left out.
Restyle restyle(std::u16string_view text, const OffsetMap& map, const std::vector<tonvel_bridge::SyntaxToken>& tokens,
                const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics, std::string_view path);

// The tooltip of the last diagnostic covering a position, or none.
const DiagnosticMark* mark_at(const std::vector<DiagnosticMark>& marks, std::int64_t position);

}  // namespace tonvel_ui::core
