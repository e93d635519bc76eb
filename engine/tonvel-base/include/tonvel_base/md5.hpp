#pragma once
// MD5 for the signature a FLAC stream carries over its decoded samples.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tonvel_base/digest.hpp"

namespace tonvel_base::md5 {

using Digest = std::array<uint8_t, 16>;

class Md5 {
 public:
  // Feeds any number of bytes.
  void update(const uint8_t* data, size_t size) { digest_.update(data, size); }
  // Pads the message and returns the digest; the object is spent afterwards.
  Digest finish() {
    Digest out{};
    digest_.finish(out.data());
    return out;
  }

 private:
  digest::Digest digest_{digest::Algorithm::Md5};
};

}  // namespace tonvel_base::md5
