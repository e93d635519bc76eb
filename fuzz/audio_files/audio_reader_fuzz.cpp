// Reads arbitrary bytes as an audio file (WAV, AIFF, AIFF-C, FLAC).
// Checks: nothing crashes, hangs or allocates beyond the limits; a decoded
// file has equal channel lengths within the limits and only finite samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tonvel_render/file.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tonvel_render::file;
  ReadLimits limits;
  limits.max_frames = 1 << 20;
  auto decoded = decode_audio(std::span<const uint8_t>(data, size), limits);
  if (!decoded) return 0;
  const auto& channels = decoded->audio.channels;
  require(!channels.empty() && channels.size() <= limits.max_channels);
  for (const auto& channel : channels) {
    require(channel.size() == channels.front().size());
    require(channel.size() <= limits.max_frames);
    for (float s : channel) require(std::isfinite(s));
  }
  return 0;
}
