#pragma once
// A cursor over borrowed bytes for reading MIDI files: big-endian numbers,
// variable-length quantities and byte blocks. The first failure is kept in
// `error`; from then on every read returns zero (or an empty block) without
// moving, so a caller may finish a step and check once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tonvel_interop::midi {

inline constexpr std::string_view kUnexpectedEnd = "unexpected end of file";
inline constexpr std::string_view kPastTheEnd = "chunk length runs past the end of the file";
inline constexpr std::string_view kLongVlq = "variable-length quantity longer than 4 bytes";

struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  // Empty until the first failure.
  std::string_view error;

  explicit Reader(std::span<const std::uint8_t> bytes) : data(bytes) {}

  bool failed() const { return !error.empty(); }
  bool at_end() const { return pos >= data.size(); }

  // The next byte; kUnexpectedEnd at the end.
  std::uint8_t u8();
  // The next 2 or 4 bytes, big-endian; kPastTheEnd when fewer remain.
  std::uint16_t u16();
  std::uint32_t u32();
  // Seven bits per byte, most significant group first, at most four bytes
  // (0x0FFFFFFF at most): kLongVlq when the fourth still continues.
  std::uint32_t vlq();
  // The next n bytes; kPastTheEnd when fewer remain.
  std::span<const std::uint8_t> take(std::uint64_t n);
  // Steps back over the byte just read by u8, which a running status
  // reads again as data.
  void give_back() { --pos; }

 private:
  void fail(std::string_view text) {
    if (error.empty()) error = text;
  }
};

}  // namespace tonvel_interop::midi
