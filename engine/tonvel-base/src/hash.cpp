#include "tonvel_base/hash.hpp"

#include <bit>
#include <cstddef>
#include <cstring>

namespace tonvel_base {
namespace {

// SipHash with one compression round per 8-byte word and three finalisation
// rounds, fed incrementally so the parts never have to be concatenated.
class SipHash13 {
 public:
  void write(const unsigned char* data, std::size_t len) {
    length_ += len;
    if (tail_len_ > 0) {
      while (tail_len_ < 8 && len > 0) {
        tail_ |= std::uint64_t{*data++} << (8 * tail_len_++);
        --len;
      }
      if (tail_len_ < 8) return;
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
    while (len >= 8) {
      compress(load_le(data));
      data += 8;
      len -= 8;
    }
    while (len > 0) {
      tail_ |= std::uint64_t{*data++} << (8 * tail_len_++);
      --len;
    }
  }

  std::uint64_t finish() {
    // The last word carries the total length modulo 256 in its top byte.
    compress(tail_ | (std::uint64_t{length_ & 0xFF} << 56));
    v2_ ^= 0xFF;
    for (int i = 0; i < 3; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static std::uint64_t load_le(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    return word;
  }

  void compress(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  void round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }

  // The initial state for keys k0 = k1 = 0: the constants themselves.
  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;
  std::size_t tail_len_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t hash_of(std::span<const std::string_view> parts) {
  static constexpr unsigned char kSeparator = 0xFF;
  SipHash13 h;
  for (std::string_view part : parts) {
    h.write(reinterpret_cast<const unsigned char*>(part.data()), part.size());
    h.write(&kSeparator, 1);
  }
  return h.finish();
}

std::uint64_t hash_of(std::initializer_list<std::string_view> parts) {
  return hash_of(std::span<const std::string_view>(parts.begin(), parts.size()));
}

}  // namespace tonvel_base
