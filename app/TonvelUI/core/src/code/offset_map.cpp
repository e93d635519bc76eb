#include "tonvel_ui/core/code/offset_map.hpp"

#include <algorithm>
#include <cstring>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/utf8.hpp"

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

// How many checkpoints have their `From` column at or below x.
template <std::int64_t OffsetMap::Checkpoint::*From>
std::size_t count_at_or_before(const std::vector<OffsetMap::Checkpoint>& checkpoints, std::int64_t x) {
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), x,
                                      [](std::int64_t v, const OffsetMap::Checkpoint& c) { return v < c.*From; });
  return static_cast<std::size_t>(after - checkpoints.begin());
}

// x carried from the last of the first k checkpoints and capped at `cap`;
// x itself when k is 0.
template <std::int64_t OffsetMap::Checkpoint::*From, std::int64_t OffsetMap::Checkpoint::*To>
std::int64_t carry(const std::vector<OffsetMap::Checkpoint>& checkpoints, std::size_t k, std::int64_t x,
                   std::int64_t cap) {
  if (k == 0) return x;
  const OffsetMap::Checkpoint& c = checkpoints[k - 1];
  return std::min(c.*To + (x - c.*From), cap);
}

// The length of the well-formed sequence at p (at most `left` bytes, the
// first above 0x7F), or 0 when it is not one.
std::size_t sequence_length(const unsigned char* p, std::size_t left) {
  const unsigned char b = p[0];
  const auto continues = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && p[i] >= lo && p[i] <= hi;
  };
  if (b >= 0xC2 && b <= 0xDF) return continues(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
    return continues(1, lo, hi) && continues(2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
    return continues(1, lo, hi) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

OffsetMap::OffsetMap(std::string_view utf8) {
  utf8_count_ = static_cast<std::int64_t>(utf8.size());
  std::size_t i = first_non_ascii(utf8);
  if (i == utf8.size()) {
    utf16_count_ = utf8_count_;
    return;
  }
  // Two checkpoints for every scalar that starts with a lead byte.
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t leads = 0;
  for (std::size_t k = i; k < utf8.size(); ++k) leads += bytes[k] >= 0xC0 ? 1 : 0;
  checkpoints_.reserve(2 * leads);

  std::int64_t u16 = static_cast<std::int64_t>(i);
  while (i < utf8.size()) {
    if (bytes[i] < 0x80) {
      const std::size_t next = i + first_non_ascii(utf8.substr(i));
      u16 += static_cast<std::int64_t>(next - i);
      i = next;
      continue;
    }
    std::size_t length = sequence_length(bytes + i, utf8.size() - i);
    std::int64_t units = length == 4 ? 2 : 1;
    if (length == 0) {
      // Not well formed: as the shared decoder reads it (one byte, U+FFFD).
      const tonvel_base::Decoded d = tonvel_base::decode_utf8(utf8, i);
      length = d.length;
      units = d.cp > 0xFFFF ? 2 : 1;
    }
    const auto u8 = static_cast<std::int64_t>(i);
    checkpoints_.push_back({u8, u16});
    checkpoints_.push_back({u8 + static_cast<std::int64_t>(length), u16 + units});
    i += length;
    u16 += units;
  }
  utf16_count_ = u16;
  // Only invalid bytes (one byte, one unit each): the offsets agree.
  if (utf16_count_ == utf8_count_) checkpoints_.clear();
}

std::int64_t OffsetMap::utf16_from_utf8(std::int64_t offset) const {
  const std::int64_t x = tonvel_base::clamp<std::int64_t>(offset, 0, utf8_count_);
  if (checkpoints_.empty()) return x;
  return carry<&Checkpoint::utf8, &Checkpoint::utf16>(
      checkpoints_, count_at_or_before<&Checkpoint::utf8>(checkpoints_, x), x, utf16_count_);
}

std::int64_t OffsetMap::utf8_from_utf16(std::int64_t offset) const {
  const std::int64_t x = tonvel_base::clamp<std::int64_t>(offset, 0, utf16_count_);
  if (checkpoints_.empty()) return x;
  return carry<&Checkpoint::utf16, &Checkpoint::utf8>(
      checkpoints_, count_at_or_before<&Checkpoint::utf16>(checkpoints_, x), x, utf8_count_);
}

Utf16Range OffsetMap::utf16_range(std::int64_t utf8_start, std::int64_t utf8_end) const {
  const std::int64_t location = utf16_from_utf8(utf8_start);
  const std::int64_t end = utf16_from_utf8(std::max(utf8_end, utf8_start));
  return {location, end - location};
}

std::int64_t OffsetMap::Utf8Walker::utf16_from_utf8(std::int64_t offset) {
  const std::int64_t x = tonvel_base::clamp<std::int64_t>(offset, 0, map_.utf8_count_);
  const std::vector<Checkpoint>& checkpoints = map_.checkpoints_;
  if (checkpoints.empty()) return x;
  if (x >= last_) {
    while (at_or_before_ < checkpoints.size() && checkpoints[at_or_before_].utf8 <= x) ++at_or_before_;
  } else {
    at_or_before_ = count_at_or_before<&Checkpoint::utf8>(checkpoints, x);
  }
  last_ = x;
  return carry<&Checkpoint::utf8, &Checkpoint::utf16>(checkpoints, at_or_before_, x, map_.utf16_count_);
}

Utf16Range OffsetMap::Utf8Walker::utf16_range(std::int64_t utf8_start, std::int64_t utf8_end) {
  const std::int64_t location = utf16_from_utf8(utf8_start);
  const std::int64_t end = utf16_from_utf8(std::max(utf8_end, utf8_start));
  return {location, end - location};
}

}  // namespace tonvel_ui::core
