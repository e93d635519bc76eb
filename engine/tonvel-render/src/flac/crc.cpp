#include "flac/crc.hpp"

#include <array>

namespace tonvel_render::flac {
namespace {

// Byte-at-a-time tables, built at compile time from the polynomials.
constexpr std::array<uint8_t, 256> make_crc8_table() {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80) ? ((c << 1) ^ 0x07) : (c << 1);
    table[i] = static_cast<uint8_t>(c);
  }
  return table;
}

constexpr std::array<uint16_t, 256> make_crc16_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 8;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000) ? ((c << 1) ^ 0x8005) : (c << 1);
    table[i] = static_cast<uint16_t>(c);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kCrc8 = make_crc8_table();
constexpr std::array<uint16_t, 256> kCrc16 = make_crc16_table();

}  // namespace

uint8_t crc8(const uint8_t* data, size_t size) {
  uint8_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = kCrc8[crc ^ data[i]];
  return crc;
}

uint16_t crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kCrc16[(crc >> 8) ^ data[i]]);
  }
  return crc;
}

}  // namespace tonvel_render::flac
