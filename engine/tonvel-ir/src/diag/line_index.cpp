#include "tonvel_ir/diag/line_index.hpp"

#include <algorithm>

#include "tonvel_base/utf8.hpp"

namespace tonvel_ir::diag {
namespace {

uint32_t utf16_units(const tonvel_base::Decoded& d) { return d.cp >= 0x10000 ? 2 : 1; }

// Adds `weight` of each character from `pos` up to `to` to `sum`, moving
// `pos` past them. A character that straddles `to` means `to` lies inside
// it: it is not counted, which moves `to` back to its first byte.
template <typename Weight>
void count_on(std::string_view text, size_t& pos, uint32_t to, uint32_t& sum, Weight weight) {
  while (pos < to) {
    const auto d = tonvel_base::decode_utf8(text, pos);
    if (pos + d.length > to) break;
    pos += d.length;
    sum += weight(d);
  }
}

// The line of offset `o` and the offset moved back to the start of the
// character it falls in, never before the line's start: where
// utf16_position counts to.
std::pair<size_t, uint32_t> utf16_target(const std::vector<uint32_t>& line_starts, std::string_view text,
                                         uint32_t offset) {
  uint32_t o = std::min<uint64_t>(offset, text.size());
  // The last line start not greater than o; the first entry is 0, so one exists.
  auto it = std::upper_bound(line_starts.begin(), line_starts.end(), o);
  const size_t line = static_cast<size_t>(it - line_starts.begin()) - 1;
  const uint32_t s = line_starts[line];
  while (o > s && o < text.size() && tonvel_base::is_continuation_byte(static_cast<unsigned char>(text[o]))) --o;
  return {line, o};
}

}  // namespace

LineIndex::LineIndex(std::string_view text) {
  line_starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(static_cast<uint32_t>(i + 1));
  }
  // Marks on the long lines only: a line is decoded from its start, which
  // follows a line feed, so its character boundaries are those every count
  // from the line's start meets.
  for (size_t line = 0; line < line_starts_.size(); ++line) {
    const size_t start = line_starts_[line];
    const size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text.size();
    if (end - start <= kMarkStride) continue;
    size_t pos = start;
    uint32_t chars = 0;
    uint32_t units = 0;
    size_t next = start + kMarkStride;
    while (pos < end) {
      const auto d = tonvel_base::decode_utf8(text, pos);
      pos += d.length;
      ++chars;
      units += utf16_units(d);
      if (pos >= next && pos < end) {
        marks_.push_back(Mark{static_cast<uint32_t>(pos), chars, units});
        next = pos + kMarkStride;
      }
    }
  }
}

const LineIndex::Mark* LineIndex::mark_before(uint32_t start, uint32_t offset) const {
  auto it = std::upper_bound(marks_.begin(), marks_.end(), offset,
                             [](uint32_t o, const Mark& m) { return o < m.offset; });
  if (it == marks_.begin()) return nullptr;
  const Mark* mark = &*(it - 1);
  return mark->offset >= start ? mark : nullptr;
}

std::pair<uint32_t, uint32_t> LineIndex::line_col(std::string_view text, uint32_t offset) const {
  const uint32_t o = std::min<uint64_t>(offset, text.size());
  // The last line start not greater than o; the first entry is 0, so one exists.
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), o);
  const size_t line = static_cast<size_t>(it - line_starts_.begin()) - 1;
  size_t pos = line_starts_[line];
  uint32_t chars = 0;
  if (const Mark* mark = mark_before(static_cast<uint32_t>(pos), o)) {
    pos = mark->offset;
    chars = mark->chars;
  }
  count_on(text, pos, o, chars, [](const tonvel_base::Decoded&) { return 1u; });
  return {static_cast<uint32_t>(line + 1), 1 + chars};
}

std::pair<uint32_t, uint32_t> LineIndex::utf16_position(std::string_view text, uint32_t offset) const {
  const auto [line, o] = utf16_target(line_starts_, text, offset);
  size_t pos = line_starts_[line];
  uint32_t units = 0;
  if (const Mark* mark = mark_before(static_cast<uint32_t>(pos), o)) {
    pos = mark->offset;
    units = mark->units;
  }
  count_on(text, pos, o, units, utf16_units);
  return {static_cast<uint32_t>(line), units};
}

uint32_t LineIndex::offset_of_utf16(std::string_view text, uint32_t line, uint32_t character) const {
  if (line >= line_starts_.size()) return static_cast<uint32_t>(text.size());
  const size_t s = line_starts_[line];
  const size_t e = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text.size();
  uint64_t units = 0;
  size_t pos = s;
  // Units only grow along the line, so the walk may start at the last mark
  // of the line that has not passed `character`.
  auto first = std::lower_bound(marks_.begin(), marks_.end(), s,
                                [](const Mark& m, size_t o) { return m.offset < o; });
  auto last = std::lower_bound(first, marks_.end(), e, [](const Mark& m, size_t o) { return m.offset < o; });
  auto past = std::upper_bound(first, last, character,
                               [](uint32_t c, const Mark& m) { return c < m.units; });
  if (past != first) {
    pos = (past - 1)->offset;
    units = (past - 1)->units;
  }
  while (pos < e) {
    if (units >= character || text[pos] == '\n') return static_cast<uint32_t>(pos);
    const auto d = tonvel_base::decode_utf8(text, pos);
    units += utf16_units(d);
    pos += d.length;
  }
  return static_cast<uint32_t>(e);
}

std::pair<uint32_t, uint32_t> Utf16Walker::position(uint32_t offset) {
  const auto [line, o] = utf16_target(index_.line_starts(), text_, offset);
  // The walk from the line's start passes every boundary it reached before
  // on the way to a later offset, so it may go on from the last one.
  if (line != line_ || o < pos_) {
    line_ = line;
    pos_ = index_.line_starts()[line];
    units_ = 0;
  }
  count_on(text_, pos_, o, units_, utf16_units);
  return {static_cast<uint32_t>(line), units_};
}

}  // namespace tonvel_ir::diag
