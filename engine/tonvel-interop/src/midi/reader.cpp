/*
 * The reads of the Reader cursor. u16 and u32 take their bytes through take, which does the bounds
 * check, while u8 and vlq check the end of the data themselves. Once error is set, every read
 * returns zero or an empty span.
 */
#include "midi/reader.hpp"

namespace tonvel_interop::midi {

std::uint8_t Reader::u8() {
  if (failed()) return 0;
  if (at_end()) {
    fail(kUnexpectedEnd);
    return 0;
  }
  return data[pos++];
}

std::uint16_t Reader::u16() {
  const std::span<const std::uint8_t> b = take(2);
  // Only a failed take returns an empty span here, since two bytes were asked for.
  if (b.empty()) return 0;
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t Reader::u32() {
  const std::span<const std::uint8_t> b = take(4);
  if (b.empty()) return 0;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

std::uint32_t Reader::vlq() {
  // Four groups of seven bits fill the 28 bits a MIDI length may have.
  constexpr int kMaxBytes = 4;
  std::uint32_t value = 0;
  for (int i = 0; i < kMaxBytes; ++i) {
    const std::uint8_t b = u8();
    if (failed()) return 0;
    // Example: bytes 0x81 0x00. The first gives 1 with its high bit set. The second gives (1 << 7)
    // | 0 = 128 and, with its high bit clear, ends the quantity.
    value = (value << 7) | (b & 0x7Fu);
    if ((b & 0x80u) == 0) return value;
  }
  // Reached after four bytes that all carried the continuation bit. Those four bytes stay
  // consumed.
  fail(kLongVlq);
  return 0;
}

std::span<const std::uint8_t> Reader::take(std::uint64_t n) {
  if (failed()) return {};
  // pos never passes data.size(), so the subtraction cannot wrap.
  if (n > data.size() - pos) {
    fail(kPastTheEnd);
    return {};
  }
  const std::span<const std::uint8_t> block = data.subspan(pos, static_cast<std::size_t>(n));
  pos += static_cast<std::size_t>(n);
  return block;
}

}  // namespace tonvel_interop::midi
