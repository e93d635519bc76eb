#pragma once
// An exact musical position or length in whole notes, as the library writes
// it ({"num": n, "den": d}). A Ratio keeps its two fields as given (2/4 stays
// 2/4, equality is field by field); `reduced`, `adding` and `scaled` give
// reduced values, so amounts from the library and from these operations
// compare equal when they are equal. The operations never fail: where a
// product or sum does not fit in 64 bits they give the receiver unchanged,
// so a drag or a snap that would overflow simply does not move the note.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge {

struct Ratio {
  std::int64_t num = 0;
  std::int64_t den = 1;

  static constexpr Ratio zero() { return Ratio{0, 1}; }

  // n/d reduced with a positive denominator; absent when d is 0 (or when
  // the reduction cannot be held in 64 bits).
  static std::optional<Ratio> reduced(std::int64_t n, std::int64_t d);

  // The reduced sum; the receiver unchanged when a cross product, the sum or
  // the denominator product overflows, or the denominator product is 0.
  Ratio adding(Ratio other) const;

  // The receiver times n/over, reduced; the receiver unchanged when a
  // product overflows or the new denominator is 0.
  Ratio scaled(std::int64_t n, std::int64_t over) const;

  // num / den in double: an infinity or NaN for a zero denominator.
  double value() const { return static_cast<double>(num) / static_cast<double>(den); }

  bool operator==(const Ratio&) const = default;
};

// {"num": n, "den": d}: both whole numbers in the signed 64-bit range, stored
// unchanged (a zero denominator included).
[[nodiscard]] std::expected<Ratio, std::string> read_ratio(tonvel_base::JsonValue v);

// {"num":n,"den":d}
void write_json(JsonWriter& w, Ratio r);
std::string ratio_json(Ratio r);

}  // namespace tonvel_bridge

template <>
struct std::hash<tonvel_bridge::Ratio> {
  std::size_t operator()(const tonvel_bridge::Ratio& r) const noexcept {
    const std::size_t h = std::hash<std::int64_t>{}(r.num);
    return h ^ (std::hash<std::int64_t>{}(r.den) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
