#include "tonvel_ui/core/code/offset_map.hpp"

#include <algorithm>
#include <cstring>

#include "tonvel_ir/util/fault.hpp"
#include "tonvel_ir/util/utf8.hpp"

namespace tonvel_ui::core {
namespace {

// The index of the first byte above 0x7F, or the size when there is none;
// eight bytes at a time, since most sources are ASCII throughout.
std::size_t first_non_ascii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// The checkpoint whose `Column` is the last at or below x, carried to x
// and capped at `cap`; x itself before the first checkpoint.
template <std::int64_t OffsetMap::Checkpoint::*From, std::int64_t OffsetMap::Checkpoint::*To>
std::int64_t carry(const std::vector<OffsetMap::Checkpoint>& checkpoints, std::int64_t x, std::int64_t cap) {
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), x,
                                      [](std::int64_t v, const OffsetMap::Checkpoint& c) { return v < c.*From; });
  if (after == checkpoints.begin()) return x;
  const OffsetMap::Checkpoint& c = *(after - 1);
  return std::min(c.*To + (x - c.*From), cap);
}

}  // namespace

OffsetMap::OffsetMap(std::string_view utf8) {
  utf8_count_ = static_cast<std::int64_t>(utf8.size());
  std::size_t i = first_non_ascii(utf8);
  if (i == utf8.size()) {
    utf16_count_ = utf8_count_;
    return;
  }
  std::int64_t u8 = static_cast<std::int64_t>(i);
  std::int64_t u16 = u8;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      ++i;
      ++u8;
      ++u16;
      continue;
    }
    const tonvel_ir::util::Decoded d = tonvel_ir::util::decode_utf8(utf8, i);
    const std::int64_t bytes = d.length;
    const std::int64_t units = d.cp > 0xFFFF ? 2 : 1;
    checkpoints_.push_back({u8, u16});
    checkpoints_.push_back({u8 + bytes, u16 + units});
    i += d.length;
    u8 += bytes;
    u16 += units;
  }
  utf16_count_ = u16;
  // Only invalid bytes (one byte, one unit each): the offsets agree.
  if (utf16_count_ == utf8_count_) checkpoints_.clear();
}

std::int64_t OffsetMap::utf16_from_utf8(std::int64_t offset) const {
  const std::int64_t x = tonvel_ir::util::clamp<std::int64_t>(offset, 0, utf8_count_);
  if (checkpoints_.empty()) return x;
  return carry<&Checkpoint::utf8, &Checkpoint::utf16>(checkpoints_, x, utf16_count_);
}

std::int64_t OffsetMap::utf8_from_utf16(std::int64_t offset) const {
  const std::int64_t x = tonvel_ir::util::clamp<std::int64_t>(offset, 0, utf16_count_);
  if (checkpoints_.empty()) return x;
  return carry<&Checkpoint::utf16, &Checkpoint::utf8>(checkpoints_, x, utf8_count_);
}

Utf16Range OffsetMap::utf16_range(std::int64_t utf8_start, std::int64_t utf8_end) const {
  const std::int64_t location = utf16_from_utf8(utf8_start);
  const std::int64_t end = utf16_from_utf8(std::max(utf8_end, utf8_start));
  return {location, end - location};
}

}  // namespace tonvel_ui::core
