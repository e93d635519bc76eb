#include "tonvel_ir/diag/line_index.hpp"

#include <algorithm>

#include "tonvel_ir/util/utf8.hpp"

namespace tonvel_ir::diag {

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

  // Count characters from the line start up to o. A character that straddles
  // o means o lies inside it: it is not counted, which moves o back to its
  // first byte.
  uint32_t column = 1;
  size_t pos = s;
  while (pos < o) {
    const auto d = util::decode_utf8(text, pos);
    if (pos + d.length > o) break;
    pos += d.length;
    ++column;
  }
  return {static_cast<uint32_t>(line + 1), column};
}

}  // namespace tonvel_ir::diag
