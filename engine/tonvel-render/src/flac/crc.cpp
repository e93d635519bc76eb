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

// CRC-16 eight bytes at a time: table k holds the CRC of a byte followed
// by k zero bytes, so eight lookups replace eight dependent steps. Frames
// run to megabytes per second of audio, and this is most of their cost.
using Crc16Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Crc16Tables make_crc16_tables() {
  Crc16Tables tables{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 8;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x8000) ? ((c << 1) ^ 0x8005) : (c << 1);
    tables[0][i] = static_cast<uint16_t>(c);
  }
  for (unsigned k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const uint16_t prev = tables[k - 1][i];
      tables[k][i] = static_cast<uint16_t>((prev << 8) ^ tables[0][prev >> 8]);
    }
  }
  return tables;
}

constexpr std::array<uint8_t, 256> kCrc8 = make_crc8_table();
constexpr Crc16Tables kCrc16 = make_crc16_tables();

}  // namespace

uint8_t crc8(const uint8_t* data, size_t size) {
  uint8_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = kCrc8[crc ^ data[i]];
  return crc;
}

uint16_t crc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint8_t* b = data + i;
    crc = static_cast<uint16_t>(kCrc16[7][b[0] ^ (crc >> 8)] ^ kCrc16[6][b[1] ^ (crc & 0xFF)] ^
                                kCrc16[5][b[2]] ^ kCrc16[4][b[3]] ^ kCrc16[3][b[4]] ^ kCrc16[2][b[5]] ^
                                kCrc16[1][b[6]] ^ kCrc16[0][b[7]]);
  }
  for (; i < size; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kCrc16[0][(crc >> 8) ^ data[i]]);
  }
  return crc;
}

}  // namespace tonvel_render::flac
