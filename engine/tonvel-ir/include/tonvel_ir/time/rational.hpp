#pragma once
// Exact musical time: positions and lengths are rationals of whole notes (a
// quarter is 1/4, a triplet eighth 1/12), so tuplets and long pieces never
// drift. Every Rational made here is canonical: den >= 1, no common divisor,
// zero is 0/1, the sign on num. Equal values therefore have equal fields.
// Arithmetic runs in 128 bits and gives nothing when the reduced result does
// not fit in 64 bits. Whole numbers (denominator 1 on both sides), by far the
// most common operands of the evaluator, take a 64-bit path with overflow
// checks that gives exactly the same results; see the inline functions below.

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tonvel_ir::time {

struct Rational {
  std::int64_t num = 0;
  std::int64_t den = 1;

  // The normalised num/den; nothing when den is 0 or the reduced value does
  // not fit (new(INT64_MIN, -1), new(1, INT64_MIN)).
  static std::optional<Rational> make(std::int64_t num, std::int64_t den);

  // n/1.
  static constexpr Rational integer(std::int64_t n) { return Rational{n, 1}; }

  // num / den as a 64-bit float.
  double to_double() const { return static_cast<double>(num) / static_cast<double>(den); }

  // "3", "-3/4".
  std::string text() const;

  bool operator==(const Rational&) const = default;
  // Exact order: a.num × b.den against b.num × a.den in 128 bits.
  std::strong_ordering operator<=>(const Rational& other) const {
    if (den == 1 && other.den == 1) return num <=> other.num;
    return order_general(other);
  }

 private:
  std::strong_ordering order_general(const Rational& other) const;
};

// The 128-bit operations behind the checked ones, for any operands.
namespace general {
std::optional<Rational> add(Rational a, Rational b);
std::optional<Rational> mul(Rational a, Rational b);
std::optional<Rational> div(Rational a, Rational b);
}  // namespace general

// a + b, nothing when it does not fit. With whole operands the sum is whole
// and already reduced, so only the 64-bit overflow needs checking.
inline std::optional<Rational> checked_add(Rational a, Rational b) {
  if (a.den == 1 && b.den == 1) {
    std::int64_t sum;
    if (__builtin_add_overflow(a.num, b.num, &sum)) return std::nullopt;
    return Rational{sum, 1};
  }
  return general::add(a, b);
}

// a - b, computed as a + (-b): nothing when b is INT64_MIN, whose negation
// does not fit, even where the difference itself would.
inline std::optional<Rational> checked_sub(Rational a, Rational b) {
  if (b.num == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return checked_add(a, Rational{-b.num, b.den});
}

inline std::optional<Rational> checked_mul(Rational a, Rational b) {
  if (a.den == 1 && b.den == 1) {
    std::int64_t product;
    if (__builtin_mul_overflow(a.num, b.num, &product)) return std::nullopt;
    return Rational{product, 1};
  }
  return general::mul(a, b);
}

// a / b, nothing when b is 0. A whole quotient of whole numbers is taken
// directly (INT64_MIN / -1 overflows, as in 128 bits); any other goes
// through the reduction.
inline std::optional<Rational> checked_div(Rational a, Rational b) {
  if (a.den == 1 && b.den == 1 && b.num != 0 &&
      !(a.num == std::numeric_limits<std::int64_t>::min() && b.num == -1) &&
      a.num % b.num == 0) {
    return Rational{a.num / b.num, 1};
  }
  return general::div(a, b);
}

// The continued-fraction convergent of x closest to it whose denominator does
// not exceed `max_den`. Nothing when x is not finite, |x| > 1e12, max_den < 1
// or the result does not fit. approximate(1000, pi) is 355/113.
std::optional<Rational> approximate(std::int64_t max_den, double x);

}  // namespace tonvel_ir::time
