#pragma once
// SHA-256 (FIPS 180-4) through libcrypto, written as 64 lower-case
// hexadecimal digits: the identity of a package file and of every file it
// holds. Streamed, so a file can be hashed without holding it whole.

#include <memory>
#include <string>
#include <string_view>

namespace tonvel_base::sha256 {

class Sha256 {
 public:
  Sha256();
  // Feeds any number of bytes.
  void update(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits; the object is spent
  // afterwards.
  std::string finish_hex();

 private:
  struct Free {
    void operator()(void* ctx) const;
  };
  std::unique_ptr<void, Free> ctx_;
};

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace tonvel_base::sha256
