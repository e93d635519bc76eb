#pragma once
// A project's identifier: 128 bits, written as 8-4-4-4-12 hexadecimal digits
// in upper case. Reading accepts either case and nothing else (no braces, no
// missing dashes), so an identifier that reaches a folder name is always this
// canonical text and can never be a path such as "../../x".

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_project {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static std::optional<Uuid> parse(std::string_view text);
  // A random (version 4) identifier from the system's random source.
  static Uuid random();
  std::string text() const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace tonvel_project
