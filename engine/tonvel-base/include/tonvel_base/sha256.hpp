#pragma once
// SHA-256 written as 64 lower-case hexadecimal digits: the identity of a
// package file, of every file it holds and of an imported asset. Streamed,
// so a file can be hashed without holding it whole.

#include <array>
#include <string>
#include <string_view>

#include "tonvel_base/digest.hpp"

namespace tonvel_base::sha256 {

class Sha256 {
 public:
  // Feeds any number of bytes.
  void update(std::string_view bytes) { digest_.update(bytes); }
  // The digest as 64 lower-case hexadecimal digits; the object is spent
  // afterwards.
  std::string finish_hex() {
    std::array<uint8_t, 32> bytes{};
    digest_.finish(bytes.data());
    return digest::hex(bytes.data(), bytes.size());
  }

 private:
  digest::Digest digest_{digest::Algorithm::Sha256};
};

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
inline std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish_hex();
}

}  // namespace tonvel_base::sha256
