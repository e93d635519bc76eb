// Decodes arbitrary bytes as a FLAC stream. Checks: nothing crashes, hangs
// or allocates beyond what the bytes can hold; a decoded stream has equal
// channel lengths and a sample size in range; and a stream the writer can
// store (one or two channels, 16 or 24 bits) survives writing and reading
// back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "flac/decoder.hpp"
#include "flac/encoder.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// Enough for many frames of the largest block size, small enough that
// every input runs fast.
constexpr uint64_t kMaxFrames = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tonvel_render::flac;
  auto decoded = decode(std::span<const uint8_t>(data, size), kMaxFrames);
  if (!decoded) return 0;
  require(!decoded->channels.empty() && decoded->channels.size() <= 8);
  require(decoded->bits_per_sample >= 8 && decoded->bits_per_sample <= 24);
  for (const auto& channel : decoded->channels) {
    require(channel.size() == decoded->channels.front().size());
    require(channel.size() <= kMaxFrames);
  }
  const uint32_t bits = decoded->bits_per_sample;
  if (decoded->channels.size() > 2 || (bits != 16 && bits != 24) ||
      decoded->sample_rate > 655350 || !decoded->md5_checked) {
    return 0;
  }
  // With a matching signature the samples fit the stream's bits.
  auto again = encode(decoded->channels, decoded->sample_rate, bits);
  require(again.has_value());
  auto back = decode(*again, kMaxFrames);
  require(back.has_value() && back->channels == decoded->channels);
  return 0;
}
