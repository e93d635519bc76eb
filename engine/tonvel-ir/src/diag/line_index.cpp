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

// The sum of `weight` over the characters from `from` up to `to`.
template <typename Weight>
uint32_t count_until(std::string_view text, size_t from, uint32_t to, Weight weight) {
  uint32_t sum = 0;
  count_on(text, from, to, sum, weight);
  return sum;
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
}

std::pair<uint32_t, uint32_t> LineIndex::line_col(std::string_view text, uint32_t offset) const {
  const uint32_t o = std::min<uint64_t>(offset, text.size());
  // The last line start not greater than o; the first entry is 0, so one exists.
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), o);
  const size_t line = static_cast<size_t>(it - line_starts_.begin()) - 1;
  const uint32_t s = line_starts_[line];

  const uint32_t column = 1 + count_until(text, s, o, [](const tonvel_base::Decoded&) { return 1u; });
  return {static_cast<uint32_t>(line + 1), column};
}

std::pair<uint32_t, uint32_t> LineIndex::utf16_position(std::string_view text, uint32_t offset) const {
  const auto [line, o] = utf16_target(line_starts_, text, offset);
  return {static_cast<uint32_t>(line), count_until(text, line_starts_[line], o, utf16_units)};
}

uint32_t LineIndex::offset_of_utf16(std::string_view text, uint32_t line, uint32_t character) const {
  if (line >= line_starts_.size()) return static_cast<uint32_t>(text.size());
  const size_t s = line_starts_[line];
  const size_t e = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text.size();
  uint64_t units = 0;
  size_t pos = s;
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
