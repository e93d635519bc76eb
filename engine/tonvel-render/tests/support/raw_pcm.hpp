/*
 * Reads and writes whole files and converts channel vectors to and from interleaved little-endian
 * integer bytes. to_raw and from_raw undo each other for values that fit in `bits`.
 */
#pragma once
// Raw interleaved little-endian integer PCM, the neutral form in which the
// reference tools exchange samples with the tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tonvel_render::testing {

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Channels of `bits`-bit integers, interleaved, (bits + 7) / 8 bytes each.
inline std::vector<uint8_t> to_raw(const std::vector<std::vector<int32_t>>& channels, uint32_t bits) {
  // Sample width rounds up to whole bytes: 20 or 24 bits take 3, and 16 take 2.
  const uint32_t bytes = (bits + 7) / 8;
  std::vector<uint8_t> out;
  // The frame count comes from the first channel, so every channel must be at least that long.
  const size_t frames = channels.empty() ? 0 : channels[0].size();
  out.reserve(frames * channels.size() * bytes);
  for (size_t i = 0; i < frames; ++i) {
    for (const auto& channel : channels) {
      for (uint32_t b = 0; b < bytes; ++b) {
        // The unsigned cast keeps the two's complement bits, low byte first. At 16 bits, -2
        // becomes FE FF.
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(channel[i]) >> (8 * b)));
      }
    }
  }
  return out;
}

inline std::vector<std::vector<int32_t>> from_raw(const std::vector<uint8_t>& raw, uint32_t channels,
                                                  uint32_t bits) {
  const uint32_t bytes = (bits + 7) / 8;
  // A trailing partial frame is ignored.
  const size_t frames = raw.size() / (size_t{bytes} * channels);
  std::vector<std::vector<int32_t>> out(channels, std::vector<int32_t>(frames));
  const uint8_t* p = raw.data();
  for (size_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      uint32_t v = 0;
      for (uint32_t b = 0; b < bytes; ++b) v |= uint32_t{*p++} << (8 * b);
      const uint32_t shift = 32 - 8 * bytes;
      // Sign-extends by shifting the top byte's bit to bit 31 and back arithmetically. With 2
      // bytes the shift is 16, so 0xFFFE becomes -2.
      out[c][i] = static_cast<int32_t>(v << shift) >> shift;
    }
  }
  return out;
}

}  // namespace tonvel_render::testing
