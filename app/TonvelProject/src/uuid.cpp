/*
 * Parses, generates and prints 16-byte UUIDs in the 8-4-4-4-12 hex form. parse accepts hex digits
 * of either case, text always prints upper case, and random fills the bytes from
 * std::random_device before setting the version and variant bits.
 */
#include "tonvel_project/uuid.hpp"

#include <random>

namespace tonvel_project {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_dash_position(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
  // The text must be exactly 32 hex digits with dashes at indices 8, 13, 18 and 23, so braces or
  // missing dashes are refused.
  if (text.size() != 36) return std::nullopt;
  Uuid id;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (is_dash_position(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = hex_value(text[i]);
    const int lo = hex_value(text[i + 1]);
    // Checking i + 1 refuses a digit pair that would run into a dash position. Each pair gives one
    // byte: "0F" gives 15.
    if (hi < 0 || lo < 0 || is_dash_position(i + 1)) return std::nullopt;
    id.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return id;
}

Uuid Uuid::random() {
  std::random_device source;
  Uuid id;
  // Each call yields 32 bits, which are stored four bytes at a time, low byte first.
  for (std::size_t i = 0; i < id.bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k) id.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

std::string Uuid::text() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    // The high nibble comes first, so byte 0x0F prints "0F". Dashes before bytes 4, 6, 8 and 10
    // give the 8-4-4-4-12 grouping.
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace tonvel_project
