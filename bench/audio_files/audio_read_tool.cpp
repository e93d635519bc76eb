// Reading an audio file through the file interface as a whole program, the
// counterpart of `sox FILE -n stat` and `flac -d` in the audio-file
// benchmark: `audio_read_tool FILE` decodes the file with the limits the
// flat interface uses (read_audio_file) and prints its layout and peak, so
// that every sample is looked at once after the read, as sox's statistics
// do.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "tonvel_render/file.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_read_tool FILE\n");
    return 2;
  }
  const tonvel_render::file::ReadLimits limits{
      .max_bytes = 2147483648ull, .max_frames = 1382400000ull, .max_channels = 8};
  auto decoded = tonvel_render::file::read_audio_file(argv[1], limits);
  if (!decoded) {
    std::fprintf(stderr, "audio_read_tool: %s\n", decoded.error().c_str());
    return 1;
  }
  // The largest magnitude, compared as the bits of |x| (the reader leaves
  // no NaN), so that the loop vectorises.
  uint32_t peak_bits = 0;
  for (const auto& channel : decoded->audio.channels) {
    for (float x : channel) peak_bits = std::max(peak_bits, std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu);
  }
  const float peak = std::bit_cast<float>(peak_bits);
  std::printf("%zu channels, %llu frames at %u Hz, peak %.6f\n", decoded->audio.channels.size(),
              static_cast<unsigned long long>(decoded->audio.frames()), decoded->audio.sample_rate,
              static_cast<double>(peak));
  return 0;
}
