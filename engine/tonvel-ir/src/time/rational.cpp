#include "tonvel_ir/time/rational.hpp"

#include <cmath>
#include <limits>

namespace tonvel_ir::time {
namespace {

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

constexpr i128 kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr i128 kI64Max = std::numeric_limits<std::int64_t>::max();

u128 magnitude(i128 v) { return v < 0 ? static_cast<u128>(0) - static_cast<u128>(v) : static_cast<u128>(v); }

u128 gcd(u128 a, u128 b) {
  while (b != 0) {
    u128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

bool fits_i64(i128 v) { return v >= kI64Min && v <= kI64Max; }

// Reduces n/d held in 128 bits. The magnitudes of both stay within 2^127
// because every caller builds them from products and sums of 64-bit values.
std::optional<Rational> normalise(i128 n, i128 d) {
  if (d == 0) return std::nullopt;
  u128 g = gcd(magnitude(n), magnitude(d));
  if (g > 1) {
    n /= static_cast<i128>(g);
    d /= static_cast<i128>(g);
  }
  if (d < 0) {
    n = -n;
    d = -d;
  }
  if (!fits_i64(n) || !fits_i64(d)) return std::nullopt;
  return Rational{static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
}

// A product of two 64-bit values always fits in 128 bits; a sum of two such
// products may not (INT64_MIN² twice), so sums are checked.
i128 wide_mul(std::int64_t a, std::int64_t b) { return static_cast<i128>(a) * static_cast<i128>(b); }

std::optional<i128> wide_add(i128 a, i128 b) {
  i128 r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

}  // namespace

std::optional<Rational> Rational::make(std::int64_t num, std::int64_t den) {
  return normalise(num, den);
}

std::string Rational::text() const {
  if (den == 1) return std::to_string(num);
  return std::to_string(num) + "/" + std::to_string(den);
}

std::strong_ordering Rational::order_general(const Rational& other) const {
  return wide_mul(num, other.den) <=> wide_mul(other.num, den);
}

namespace general {

std::optional<Rational> add(Rational a, Rational b) {
  i128 d = wide_mul(a.den, b.den);
  if (d == 0) return std::nullopt;
  auto n = wide_add(wide_mul(a.num, b.den), wide_mul(b.num, a.den));
  if (!n) return std::nullopt;
  return normalise(*n, d);
}

std::optional<Rational> mul(Rational a, Rational b) {
  i128 d = wide_mul(a.den, b.den);
  if (d == 0) return std::nullopt;
  return normalise(wide_mul(a.num, b.num), d);
}

std::optional<Rational> div(Rational a, Rational b) {
  if (b.num == 0 || a.den == 0) return std::nullopt;
  return normalise(wide_mul(a.num, b.den), wide_mul(a.den, b.num));
}

}  // namespace general

std::optional<Rational> approximate(std::int64_t max_den, double x) {
  if (!std::isfinite(x) || std::fabs(x) > 1e12) return std::nullopt;
  const i128 m = max_den;
  double c = std::fabs(x);
  i128 p2 = 0, p1 = 1, q2 = 1, q1 = 0;
  for (int terms = 1;; ++terms) {
    double fl = std::floor(c);
    // c lies in [0, 1e12] on every term, so the conversion is exact and safe.
    i128 a = static_cast<i128>(fl);
    // No overflow below: c never exceeds 1e12, so a < 2^40 and q1 <= m < 2^63;
    // p is only formed once q <= m, which keeps p1 × a near |x| × m < 2^103.
    i128 q = q2 + q1 * a;
    if (q > m) {
      if (q1 == 0) return std::nullopt;
      break;
    }
    i128 p = p2 + p1 * a;
    p2 = p1;
    p1 = p;
    q2 = q1;
    q1 = q;
    double f = c - fl;
    if (f < 1e-12 || terms >= 64) break;
    c = 1.0 / f;
  }
  i128 n = x < 0 ? -p1 : p1;
  return normalise(n, q1);
}

}  // namespace tonvel_ir::time
