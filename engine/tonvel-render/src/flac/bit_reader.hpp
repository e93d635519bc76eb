#pragma once
// Most-significant-bit-first reader of the FLAC bit stream. Every read is
// bounds-checked: reading past the end is an error, never an overrun.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <expected>
#include <string>

namespace tonvel_render::flac {

inline constexpr const char* kUnexpectedEnd = "unexpected end of FLAC data";
// A Rice quotient longer than any a sane stream holds; it ends a corrupt run
// of zero bits early instead of scanning the rest of the file.
inline constexpr uint64_t kMaxUnaryZeros = 16777216;

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, size_t byte_pos)
      : data_(data), size_bits_(uint64_t{size} * 8), pos_(uint64_t{byte_pos} * 8) {}

  // An unsigned field of up to 32 bits.
  [[nodiscard]] std::expected<uint32_t, std::string> get(unsigned bits) {
    uint32_t value = 0;
    if (!try_get(bits, value)) return std::unexpected(std::string(kUnexpectedEnd));
    return value;
  }

  // The same without building a message, for the residual loop: false at
  // the end of the data.
  bool try_get(unsigned bits, uint32_t& value) {
    if (bits == 0) {
      value = 0;
      return true;
    }
    if (size_bits_ - pos_ < bits) return false;
    const uint64_t window = peek64();
    pos_ += bits;
    value = static_cast<uint32_t>(window >> (64 - bits));
    return true;
  }

  // An n-bit two's-complement value (n <= 32; 0 bits read as 0).
  [[nodiscard]] std::expected<int64_t, std::string> signed_value(unsigned bits) {
    auto raw = get(bits);
    if (!raw) return std::unexpected(raw.error());
    if (bits == 0) return 0;
    const uint64_t sign = uint64_t{1} << (bits - 1);
    return static_cast<int64_t>((uint64_t{*raw} ^ sign) - sign);
  }

  // Counts zero bits up to and including the first one bit; returns the
  // number of zeros.
  [[nodiscard]] std::expected<uint64_t, std::string> unary() {
    uint64_t zeros = 0;
    switch (try_unary(zeros)) {
      case UnaryResult::Ok: return zeros;
      case UnaryResult::End: return std::unexpected(std::string(kUnexpectedEnd));
      case UnaryResult::TooLong: break;
    }
    return std::unexpected(std::string("corrupt Rice code in FLAC data"));
  }

  enum class UnaryResult { Ok, End, TooLong };
  UnaryResult try_unary(uint64_t& zeros) {
    zeros = 0;
    while (true) {
      if (pos_ >= size_bits_) return UnaryResult::End;
      const uint64_t available = std::min<uint64_t>(size_bits_ - pos_, 57);
      const uint64_t window = peek64() & ~(~uint64_t{0} >> available);
      if (window != 0) {
        const auto run = static_cast<uint64_t>(std::countl_zero(window));
        zeros += run;
        pos_ += run + 1;
        break;
      }
      zeros += available;
      pos_ += available;
      if (zeros > kMaxUnaryZeros) break;
    }
    return zeros > kMaxUnaryZeros ? UnaryResult::TooLong : UnaryResult::Ok;
  }

  // `count` Rice codes of parameter `k` (a unary quotient, then `k` low
  // bits: v = (quotient << k) | low), each stored folded to its signed
  // value, (v >> 1) XOR −(v & 1). The results are those of reading each
  // code's two parts in turn, which is what happens near the end of the
  // data; elsewhere the bits are loaded 57 at a time and every code lying
  // whole within the loaded bits is taken from the register.
  UnaryResult read_rice_run(unsigned k, uint32_t count, int64_t* out) {
    // Positions from which an 8-byte load stays within the data.
    const uint64_t loadable = size_bits_ >= 64 ? size_bits_ - 63 : 0;
    uint64_t window = 0;  // the next `valid` bits, left-aligned
    unsigned valid = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t v = 0;
      if (!take_rice(k, window, valid, v)) {
        valid = 0;
        if (pos_ < loadable) {
          window = peek64();
          valid = 57;
        }
        if (!take_rice(k, window, valid, v)) {
          valid = 0;
          uint64_t quotient = 0;
          if (const UnaryResult unary = try_unary(quotient); unary != UnaryResult::Ok) return unary;
          uint32_t low = 0;
          if (!try_get(k, low)) return UnaryResult::End;
          v = (quotient << k) | low;
        }
      }
      out[i] = static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    return UnaryResult::Ok;
  }

  void align() { pos_ = (pos_ + 7) & ~uint64_t{7}; }
  size_t byte_pos() const { return static_cast<size_t>(pos_ / 8); }

 private:
  // The next 57 or more bits at the current position, left-aligned; bytes
  // past the end read as zero.
  static_assert(std::endian::native == std::endian::little, "the window load assumes a little-endian host");
  uint64_t peek64() const {
    const size_t byte = static_cast<size_t>(pos_ / 8);
    const size_t size = static_cast<size_t>(size_bits_ / 8);
    uint64_t window = 0;
    if (size - byte >= 8) {
      std::memcpy(&window, data_ + byte, 8);
      window = __builtin_bswap64(window);
    } else {
      for (size_t i = 0; i < 8; ++i) window = (window << 8) | (byte + i < size ? data_[byte + i] : 0);
    }
    return window << (pos_ % 8);
  }

  // One Rice code from the `valid` loaded bits at the top of `window`, when
  // it lies whole within them: the bits are consumed and the position moves
  // past them.
  bool take_rice(unsigned k, uint64_t& window, unsigned& valid, uint64_t& v) {
    const uint64_t head = valid == 0 ? 0 : window & ~(~uint64_t{0} >> valid);
    if (head == 0) return false;
    const auto zeros = static_cast<unsigned>(std::countl_zero(head));
    const unsigned used = zeros + 1 + k;
    if (used > valid) return false;
    const uint64_t low = k == 0 ? 0 : (window << (zeros + 1)) >> (64 - k);
    v = (uint64_t{zeros} << k) | low;
    window <<= used;
    valid -= used;
    pos_ += used;
    return true;
  }

  const uint8_t* data_;
  uint64_t size_bits_;
  uint64_t pos_;
};

}  // namespace tonvel_render::flac
