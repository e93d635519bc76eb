#pragma once
// MD5 digest (RFC 1321) for the signature a FLAC stream carries over its
// decoded samples. Backed by libcrypto's EVP interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tonvel_base::md5 {

using Digest = std::array<uint8_t, 16>;

class Md5 {
 public:
  Md5();
  // Feeds any number of bytes.
  void update(const uint8_t* data, size_t size);
  // Pads the message and returns the digest; the object is spent afterwards.
  Digest finish();

 private:
  struct Free {
    void operator()(void* ctx) const;
  };
  std::unique_ptr<void, Free> ctx_;
};

}  // namespace tonvel_base::md5
