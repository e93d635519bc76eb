#include "tonvel_ir/diag/line_index.hpp"

#include <algorithm>

#include "tonvel_base/utf8.hpp"

namespace tonvel_ir::diag {
namespace {

uint32_t utf16_units(const tonvel_base::Decoded& d) { return d.cp >= 0x10000 ? 2 : 1; }

// The sum of `weight` over the characters from `from` up to `to`. A
// character that straddles `to` means `to` lies inside it: it is not
// counted, which moves `to` back to its first byte.
template <typename Weight>
uint32_t count_until(std::string_view text, size_t from, uint32_t to, Weight weight) {
  uint32_t sum = 0;
  size_t pos = from;
  while (pos < to) {
    const auto d = tonvel_base::decode_utf8(text, pos);
    if (pos + d.length > to) break;
    pos += d.length;
    sum += weight(d);
  }
  return sum;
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
  uint32_t o = std::min<uint64_t>(offset, text.size());
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), o);
  const size_t line = static_cast<size_t>(it - line_starts_.begin()) - 1;
  const uint32_t s = line_starts_[line];
  while (o > s && o < text.size() && tonvel_base::is_continuation_byte(static_cast<unsigned char>(text[o]))) --o;

  return {static_cast<uint32_t>(line), count_until(text, s, o, utf16_units)};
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

}  // namespace tonvel_ir::diag
