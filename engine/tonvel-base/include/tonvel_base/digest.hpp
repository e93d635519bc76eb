#pragma once
// The one wrapper over libcrypto's message digests: a streamed digest of a
// chosen algorithm. SHA-256 names packages and imported assets; MD5 is the
// signature a FLAC stream carries over its decoded samples.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tonvel_base::digest {

enum class Algorithm : uint8_t {
  Sha256,  // FIPS 180-4, 32 bytes
  Md5,     // RFC 1321, 16 bytes
};

// The digest's length in bytes.
size_t digest_size(Algorithm algorithm);

class Digest {
 public:
  // A digest that libcrypto cannot start is an internal fault.
  explicit Digest(Algorithm algorithm);
  // Feeds any number of bytes.
  void update(const void* data, size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // Writes the digest_size(algorithm) bytes of the digest to `out`; the
  // object is spent afterwards.
  void finish(uint8_t* out);

 private:
  struct Free {
    void operator()(void* ctx) const;
  };
  std::unique_ptr<void, Free> ctx_;
  Algorithm algorithm_;
};

// Bytes as lower-case hexadecimal digits, two per byte.
std::string hex(const uint8_t* bytes, size_t size);

}  // namespace tonvel_base::digest
