#pragma once
// Byte offsets to the 1-based line and column numbers people read.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tonvel_ir::diag {

class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // One entry per line, strictly increasing; the first is always 0 and each
  // line feed at offset j adds j + 1.
  const std::vector<uint32_t>& line_starts() const { return line_starts_; }

  // (line, column), both from 1; the column counts Unicode scalar values
  // (an invalid byte counts as one). `text` must be the indexed text; the
  // offset is clamped to its length and to a character boundary.
  std::pair<uint32_t, uint32_t> line_col(std::string_view text, uint32_t offset) const;

 private:
  std::vector<uint32_t> line_starts_;
};

inline std::pair<uint32_t, uint32_t> line_col(const LineIndex& index, std::string_view text,
                                              uint32_t offset) {
  return index.line_col(text, offset);
}

}  // namespace tonvel_ir::diag
