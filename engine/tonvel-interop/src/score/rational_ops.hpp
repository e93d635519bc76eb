#pragma once
// Rational arithmetic with the fallbacks engraving uses when an exact result
// does not fit in 64 bits: every step names the value it keeps instead, so
// nothing throws and nothing is undefined on extreme programs.

#include <bit>
#include <cstdint>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_interop::score {

using tonvel_ir::time::Rational;

// A known-good constant num/den (den a positive power of two or small).
constexpr Rational ratio(std::int64_t num, std::int64_t den) { return Rational{num, den}; }

inline Rational add_or(Rational a, Rational b, Rational fallback) {
  auto r = tonvel_ir::time::checked_add(a, b);
  return r ? *r : fallback;
}

inline Rational sub_or(Rational a, Rational b, Rational fallback) {
  auto r = tonvel_ir::time::checked_sub(a, b);
  return r ? *r : fallback;
}

inline Rational mul_or(Rational a, Rational b, Rational fallback) {
  auto r = tonvel_ir::time::checked_mul(a, b);
  return r ? *r : fallback;
}

inline Rational min_of(Rational a, Rational b) { return b < a ? b : a; }

inline bool is_power_of_two(std::int64_t v) {
  return v > 0 && std::has_single_bit(static_cast<std::uint64_t>(v));
}

}  // namespace tonvel_interop::score
