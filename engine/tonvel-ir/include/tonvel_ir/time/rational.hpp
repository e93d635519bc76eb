#pragma once
// Exact musical time: positions and lengths are rationals of whole notes (a
// quarter is 1/4, a triplet eighth 1/12), so tuplets and long pieces never
// drift. Every Rational made here is canonical: den >= 1, no common divisor,
// zero is 0/1, the sign on num. Equal values therefore have equal fields.
// Arithmetic runs in 128 bits and gives nothing when the reduced result does
// not fit in 64 bits.

#include <compare>
#include <cstdint>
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
  std::strong_ordering operator<=>(const Rational& other) const;
};

std::optional<Rational> checked_add(Rational a, Rational b);
std::optional<Rational> checked_sub(Rational a, Rational b);
std::optional<Rational> checked_mul(Rational a, Rational b);
std::optional<Rational> checked_div(Rational a, Rational b);

// The continued-fraction convergent of x closest to it whose denominator does
// not exceed `max_den`. Nothing when x is not finite, |x| > 1e12, max_den < 1
// or the result does not fit. approximate(1000, pi) is 355/113.
std::optional<Rational> approximate(std::int64_t max_den, double x);

}  // namespace tonvel_ir::time
