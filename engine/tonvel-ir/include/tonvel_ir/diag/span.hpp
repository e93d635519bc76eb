#pragma once
// A location in the source: a file number within one compile and a byte range.

#include <algorithm>
#include <cstdint>

namespace tonvel_ir::diag {

struct Span {
  uint32_t file = 0;
  uint32_t start = 0;  // byte offset of the first byte
  uint32_t end = 0;    // byte offset after the last byte (exclusive)

  // The span covering both; keeps this span's file.
  constexpr Span to(const Span& other) const {
    return Span{file, std::min(start, other.start), std::max(end, other.end)};
  }

  constexpr uint32_t len() const { return end >= start ? end - start : 0; }
  constexpr bool empty() const { return end <= start; }

  friend constexpr bool operator==(const Span&, const Span&) = default;
};

}  // namespace tonvel_ir::diag
