#pragma once
// A resolved colour: 8-bit sRGB components and an alpha from 0 to 1, and the
// appearance (light or dark) that picks one of a token's two values.

#include <cstdint>

namespace tonvel_design::core {

enum class Appearance { light, dark };

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  double a = 1.0;

  bool operator==(const Rgba&) const = default;
};

// 0xRRGGBB with an alpha; bits 24 to 31 of the integer are ignored.
constexpr Rgba hex(std::uint32_t rgb, double alpha = 1.0) {
  return Rgba{static_cast<std::uint8_t>((rgb >> 16) & 0xFFu),
              static_cast<std::uint8_t>((rgb >> 8) & 0xFFu),
              static_cast<std::uint8_t>(rgb & 0xFFu), alpha};
}

// The same colour drawn at an opacity: its alpha multiplied.
constexpr Rgba with_opacity(Rgba c, double opacity) {
  c.a *= opacity;
  return c;
}

// A colour with a value for each appearance.
struct DynamicColor {
  Rgba light;
  Rgba dark;

  constexpr Rgba resolve(Appearance appearance) const {
    return appearance == Appearance::dark ? dark : light;
  }
};

}  // namespace tonvel_design::core
