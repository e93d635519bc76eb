#pragma once
// Most-significant-bit-first writer of the FLAC bit stream. Bits collect in a
// 64-bit accumulator and move to the output vector four bytes at a time;
// `align` pads the last partial byte with zero bits and flushes the rest.

#include <cstdint>
#include <vector>

namespace tonvel_render::flac {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Appends the low `bits` bits of `value` (bits <= 32).
  void put(uint64_t value, unsigned bits) {
    if (bits == 0) return;
    acc_ = (acc_ << bits) | (value & ((uint64_t{1} << bits) - 1));
    pending_ += bits;
    if (pending_ >= 32) {
      pending_ -= 32;
      const auto word = static_cast<uint32_t>(acc_ >> pending_);
      const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
      out_.insert(out_.end(), bytes, bytes + 4);
    }
  }

  // A Rice code: u >> k zero bits, a one bit, then the low k bits of u.
  void put_rice(uint32_t u, unsigned k) {
    uint32_t zeros = u >> k;
    while (zeros > 24) {
      put(0, 24);
      zeros -= 24;
    }
    if (zeros + 1 + k <= 32) {
      put((uint64_t{1} << k) | (u & ((uint64_t{1} << k) - 1)), zeros + 1 + k);
    } else {
      put(1, zeros + 1);
      put(u, k);
    }
  }

  // Pads the last partial byte with zero bits and moves every pending byte
  // to the output.
  void align() {
    if (pending_ % 8 != 0) put(0, 8 - pending_ % 8);
    while (pending_ >= 8) {
      pending_ -= 8;
      out_.push_back(static_cast<uint8_t>(acc_ >> pending_));
    }
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  unsigned pending_ = 0;  // below 32 between calls
};

}  // namespace tonvel_render::flac
