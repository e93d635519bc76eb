/*
 * Turns syntax tokens and diagnostics into styled runs, line by line, for a UTF-16 text. First a
 * packed 16-bit style is painted onto every code unit. Tokens set the class and its weight or
 * slant. Diagnostics for `path` then set underline bits, record one gutter marker per line and
 * keep a hover mark. A single scan then cuts the units into runs, at newlines and wherever the
 * packed value changes. Each run's offsets are relative to its line, and `line_first` indexes
 * those runs per line. `mark_at` later looks up a mark by position.
 */
#include "tonvel_ui/core/code/restyle.hpp"

#include <algorithm>

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::SyntaxClass;

// A look packed into 16 bits per unit while the restyle paints: bits 0–3
// the class, bit 4 set when there is a class, bit 5 semibold, bit 6
// oblique, bits 7–9 the underline's severity + 1 (0 for none).
using PackedStyle = std::uint16_t;
// Bit 4 is needed because class 0 is a real class: without it, a unit of class 0 could not be told
// from an unstyled one.
constexpr PackedStyle kHasKind = 1u << 4;
constexpr PackedStyle kSemibold = 1u << 5;
constexpr PackedStyle kOblique = 1u << 6;
constexpr int kUnderlineShift = 7;
constexpr PackedStyle kUnderlineMask = 7u << kUnderlineShift;

// Reverses the packing: the class is read only when kHasKind is set, and the underline field is
// read back as severity + 1.
TextStyle unpack(PackedStyle p) {
  TextStyle s;
  if ((p & kHasKind) != 0) s.kind = static_cast<SyntaxClass>(p & 0xFu);
  s.semibold = (p & kSemibold) != 0;
  s.oblique = (p & kOblique) != 0;
  // The field holds severity + 1, so 0 means no underline. Severity 0 is stored as 1 << 7 = 128
  // and read back as 1 - 1 = 0.
  if (const int u = (p & kUnderlineMask) >> kUnderlineShift; u != 0) s.underline = static_cast<DiagnosticSeverity>(u - 1);
  return s;
}

// The range a diagnostic underlines in a text of `length` units, or none.
std::optional<Utf16Range> underline_range(const OffsetMap& map, std::int64_t length,
                                          const tonvel_bridge::TonvelDiagnostic& d) {
  // Diagnostic offsets are UTF-8 bytes. An end before the start is raised to the start, and an
  // empty span is widened to one unit so it still shows.
  std::int64_t start = map.utf16_from_utf8(d.start);
  const std::int64_t end = map.utf16_from_utf8(std::max(d.end, d.start));
  std::int64_t count = std::max<std::int64_t>(end - start, 1);
  // A span starting at or past the end is moved onto the last unit. With length 10 and start 12,
  // this gives start 9 and count 1. On an empty text the count becomes 0 and the result is none.
  if (start >= length) {
    start = std::max<std::int64_t>(length - 1, 0);
    count = std::min<std::int64_t>(length, 1);
  }
  count = std::min(count, length - start);
  if (count < 1) return std::nullopt;
  return Utf16Range{start, count};
}

// Clears the `clear` bits and then ORs in `set` over the range. Callers must pass a range inside
// `units`: the token loop checks this, and `underline_range` clamps. A later paint overwrites
// earlier bits in the same field.
void paint(std::vector<PackedStyle>& units, Utf16Range r, PackedStyle clear, PackedStyle set) {
  auto* first = units.data() + r.location;
  for (auto* p = first; p != first + r.length; ++p) *p = static_cast<PackedStyle>((*p & ~clear) | set);
}

}  // namespace

Restyle restyle(std::u16string_view text, const OffsetMap& map, const std::vector<tonvel_bridge::SyntaxToken>& tokens,
                const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics, std::string_view path) {
  const auto length = static_cast<std::int64_t>(text.size());
  std::vector<PackedStyle> units(text.size(), 0);
  OffsetMap::Utf8Walker walker(map);
  for (const tonvel_bridge::SyntaxToken& token : tokens) {
    // A negative token length counts as zero, which the check below then skips.
    const Utf16Range r = walker.utf16_range(token.start, token.start + std::max<std::int64_t>(token.length, 0));
    if (r.length <= 0 || r.location + r.length > length) continue;
    PackedStyle set = kHasKind | static_cast<PackedStyle>(token.kind);
    if (token.kind == SyntaxClass::Keyword) set |= kSemibold;
    if (token.kind == SyntaxClass::Comment) set |= kOblique;
    // Only the class bits are cleared. A later token over the same units therefore replaces the
    // earlier token's class.
    paint(units, r, kHasKind | 0xFu, set);
  }

  Restyle out;
  for (const tonvel_bridge::TonvelDiagnostic& d : diagnostics) {
    // Diagnostics for other files neither mark nor underline this text.
    if (d.file != path) continue;
    // One gutter marker per line. When several diagnostics share a line, the lowest severity value
    // is kept.
    auto [at, inserted] = out.markers.emplace(d.line, d.severity);
    if (!inserted) at->second = std::min(at->second, d.severity);
    // A diagnostic whose span falls outside the text keeps its line marker but gets no underline
    // or hover mark.
    const std::optional<Utf16Range> r = underline_range(map, length, d);
    if (!r) continue;
    paint(units, *r, kUnderlineMask, static_cast<PackedStyle>((static_cast<int>(d.severity) + 1) << kUnderlineShift));
    out.marks.push_back({*r, d.severity, d.code + ": " + d.message});
  }

  // There is one entry per line start plus a closing one, hence newlines + 2. Line k's runs are
  // runs[line_first[k], line_first[k+1]).
  out.line_first.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 2);
  out.line_first.push_back(0);
  // A token or an underline splits at most one run into three.
  out.runs.reserve(2 * (tokens.size() + out.marks.size()) + 1);
  std::int64_t line_begin = 0;
  for (std::int64_t i = 0; i < length;) {
    // Newlines belong to no run. Each one closes the current line's run list.
    if (text[static_cast<std::size_t>(i)] == u'\n') {
      out.line_first.push_back(out.runs.size());
      line_begin = ++i;
      continue;
    }
    const PackedStyle p = units[static_cast<std::size_t>(i)];
    std::int64_t j = i + 1;
    while (j < length && units[static_cast<std::size_t>(j)] == p && text[static_cast<std::size_t>(j)] != u'\n') ++j;
    // Unstyled stretches emit no run. For "ab\ncd" with "cd" a keyword, this yields line_first [0,
    // 0, 1] and a single run at line offset 0 with length 2.
    if (p != 0) out.runs.push_back({i - line_begin, j - i, unpack(p)});
    i = j;
  }
  out.line_first.push_back(out.runs.size());
  return out;
}

// Searches from the back, so where marks overlap the later diagnostic wins, just as its underline
// overwrote the earlier one. The range end is exclusive, and the result is null when no mark
// covers the position.
const DiagnosticMark* mark_at(const std::vector<DiagnosticMark>& marks, std::int64_t position) {
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    if (position >= it->range.location && position < it->range.location + it->range.length) return &*it;
  }
  return nullptr;
}

}  // namespace tonvel_ui::core
