#pragma once
// A number of whole notes kept exactly as it was given: 1/2 and 2/4 are
// different values and a zero denominator is held, not refused. Studio edits
// store their times this way, so that a file read and written back keeps its
// fractions as written; whoever uses the time takes its reduced Rational.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::time {

struct RationalValue {
  std::int64_t num = 0;
  std::int64_t den = 1;

  constexpr RationalValue() = default;
  constexpr RationalValue(std::int64_t n, std::int64_t d) : num(n), den(d) {}
  // A Rational as it stands (already reduced).
  constexpr RationalValue(Rational r) : num(r.num), den(r.den) {}  // NOLINT: implicit by design

  // num / den in double precision (a zero denominator gives an infinity or NaN).
  double double_value() const { return static_cast<double>(num) / static_cast<double>(den); }
  // The reduced value; nothing for a zero denominator or a value whose
  // reduced form does not fit.
  std::optional<Rational> reduced() const { return Rational::make(num, den); }

  // Field by field: 1/2 differs from 2/4.
  friend bool operator==(const RationalValue&, const RationalValue&) = default;
};

}  // namespace tonvel_ir::time

template <>
struct std::hash<tonvel_ir::time::RationalValue> {
  std::size_t operator()(const tonvel_ir::time::RationalValue& r) const noexcept {
    const std::size_t h = std::hash<std::int64_t>{}(r.num);
    return h ^ (std::hash<std::int64_t>{}(r.den) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
