// The frame checksums against their bit-by-bit definitions, for every length
// and alignment the table-driven forms handle differently.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flac/crc.hpp"

namespace tonvel_render::flac {
namespace {

uint16_t crc16_bitwise(const uint8_t* data, size_t size) {
  unsigned crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= unsigned{data[i]} << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) : (crc << 1);
  }
  return static_cast<uint16_t>(crc);
}

uint8_t crc8_bitwise(const uint8_t* data, size_t size) {
  unsigned crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
  }
  return static_cast<uint8_t>(crc);
}

TEST(FlacCrc, MatchesTheBitwiseDefinition) {
  std::vector<uint8_t> bytes(100);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  for (size_t start = 0; start < 9; ++start) {
    for (size_t size = 0; start + size <= bytes.size(); ++size) {
      ASSERT_EQ(crc16(bytes.data() + start, size), crc16_bitwise(bytes.data() + start, size)) << size;
      ASSERT_EQ(crc8(bytes.data() + start, size), crc8_bitwise(bytes.data() + start, size)) << size;
    }
  }
  // The check value of the 16-bit CRC with polynomial 0x8005, initial value
  // 0 and no reflection ("123456789").
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc16(check, 9), 0xFEE8);
  EXPECT_EQ(crc8(check, 9), 0xF4);
}

}  // namespace
}  // namespace tonvel_render::flac
