/*
 * Tests the exact time types. For Rational it covers construction and normalisation, checked
 * arithmetic, ordering, text and approximate. For TempoMap it covers conversion between whole-note
 * positions and seconds, and validation. For SignaturePoint it covers bar and beat lengths.
 * Checked arithmetic is compared with an independent 128-bit reference that reduces by binary gcd
 * and rejects any result whose numerator or denominator leaves int64. The comparison runs on
 * random operands and on whole numbers at the range edges; where the exact result does not fit,
 * the checked operations return an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "tonvel_ir/time/rational.hpp"
#include "tonvel_ir/time/signature.hpp"
#include "tonvel_ir/time/tempo.hpp"

namespace tonvel_ir::time {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Unwraps make without checking, so callers pass only valid inputs.
Rational r(std::int64_t n, std::int64_t d = 1) { return *Rational::make(n, d); }

// -INT64_MIN does not fit, so kMin over -1 fails. kMin over kMin reduces to 1. 1 over kMin would
// need a denominator of 2^63, but 2 over kMin reduces to -1 over 2^62.
TEST(Rational, MakeNormalises) {
  struct Case {
    std::int64_t n, d;
    std::optional<Rational> want;
  } cases[] = {
      {6, -8, Rational{-3, 4}},   {0, -5, Rational{0, 1}},     {5, 0, std::nullopt},
      {kMin, 1, Rational{kMin, 1}}, {kMin, -1, std::nullopt},   {kMin, kMin, Rational{1, 1}},
      {1, kMin, std::nullopt},    {2, kMin, Rational{-1, 1ll << 62}}, {kMax, kMax, Rational{1, 1}},
      {-4, -6, Rational{2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rational::make(c.n, c.d), c.want) << c.n << "/" << c.d;
  }
}

TEST(Rational, CheckedArithmetic) {
  EXPECT_EQ(checked_add(r(1, 3), r(1, 6)), r(1, 2));
  EXPECT_EQ(checked_sub(r(1, 2), r(1, 3)), r(1, 6));
  EXPECT_EQ(checked_mul(r(2, 3), r(9, 4)), r(3, 2));
  EXPECT_EQ(checked_div(r(1, 2), r(-1, 4)), r(-2));
  for (Rational x : {r(0), r(1), r(kMin), r(-5, 7)}) {
    // Subtracting INT64_MIN is rejected for every x, even x = INT64_MIN, where the difference 0
    // would fit.
    EXPECT_EQ(checked_sub(x, r(kMin)), std::nullopt);
  }
  EXPECT_EQ(checked_div(r(1, 2), r(0)), std::nullopt);
  EXPECT_EQ(checked_mul(r(1ll << 40), r(1ll << 40)), std::nullopt);
  EXPECT_EQ(checked_add(r(kMax), r(1)), std::nullopt);
  EXPECT_EQ(checked_add(r(kMin), r(kMin)), std::nullopt);
  // Big intermediates that reduce back into range.
  EXPECT_EQ(checked_mul(r(kMax, 3), r(3, kMax)), r(1));
  EXPECT_EQ(checked_add(r(kMin), r(kMax)), r(-1));
  // The quotient would be 2^63, one past INT64_MAX.
  EXPECT_EQ(checked_div(r(kMin), r(-1)), std::nullopt);
  // A zero denominator (not canonical, but a caller could build one).
  EXPECT_EQ(checked_add(Rational{1, 0}, r(1)), std::nullopt);
  EXPECT_EQ(checked_mul(r(1), Rational{1, 0}), std::nullopt);
  EXPECT_EQ(checked_div(Rational{1, 0}, r(1)), std::nullopt);
}

TEST(Rational, OrderAndText) {
  EXPECT_LT(r(1, 3), r(1, 2));
  EXPECT_LT(r(kMin), r(kMax));
  // Cross products beyond 64 bits.
  EXPECT_LT(r(kMax - 2, kMax - 1), r(kMax - 1, kMax));
  EXPECT_GT(r(-1, kMax), r(-1, kMax - 1));
  // Whole numbers print without a denominator, and the sign sits on the numerator.
  EXPECT_EQ(r(5).text(), "5");
  EXPECT_EQ(r(-3, 4).text(), "-3/4");
  EXPECT_EQ(r(0).text(), "0");
  EXPECT_EQ(r(-1, 12).text(), "-1/12");
}

// __extension__ lets the 128-bit GCC types be used without pedantic warnings.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// An independent exact reference: binary gcd on the unreduced 128-bit pair.
u128 binary_gcd(u128 a, u128 b) {
  if (a == 0) return b;
  if (b == 0) return a;
  int k = 0;
  // Strips the factors of two common to both values, counting them in k.
  while (((a | b) & 1) == 0) {
    a >>= 1;
    b >>= 1;
    ++k;
  }
  while ((a & 1) == 0) a >>= 1;
  while (b != 0) {
    while ((b & 1) == 0) b >>= 1;
    // Keeps a the smaller, so b - a stays non-negative and, since both are odd, even.
    if (a > b) std::swap(a, b);
    b -= a;
  }
  // Restores the common power of two removed at the start.
  return a << k;
}

std::optional<Rational> reference(i128 n, i128 d) {
  if (d == 0) return std::nullopt;
  // The sign is taken from the operands and the magnitudes are handled unsigned, so the magnitude
  // of INT64_MIN, or of a 128-bit product, can be represented.
  bool neg = (n < 0) != (d < 0);
  u128 un = n < 0 ? -static_cast<u128>(n) : static_cast<u128>(n);
  u128 ud = d < 0 ? -static_cast<u128>(d) : static_cast<u128>(d);
  // Zero reduces to 0/1 whatever the sign of d.
  if (un == 0) return Rational{0, 1};
  u128 g = binary_gcd(un, ud);
  un /= g;
  ud /= g;
  if (ud > static_cast<u128>(kMax)) return std::nullopt;
  // A negative numerator may reach magnitude 2^63, which is INT64_MIN, while a positive one may
  // not.
  if (neg ? un > static_cast<u128>(kMax) + 1 : un > static_cast<u128>(kMax)) return std::nullopt;
  i128 sn = neg ? -static_cast<i128>(un) : static_cast<i128>(un);
  return Rational{static_cast<std::int64_t>(sn), static_cast<std::int64_t>(ud)};
}

std::int64_t random_operand(std::mt19937_64& rng) {
  static const std::int64_t specials[] = {0, 1, -1, 2, kMin, kMax, kMin + 1, kMax - 1,
                                          1ll << 32, 3037000499ll, -3037000499ll};
  // Picks one of five kinds of operand: edge values, small integers, full-width random values,
  // smooth numbers, or random values shifted to a random bit width.
  switch (rng() % 5) {
    case 0: return specials[rng() % std::size(specials)];
    case 1: return static_cast<std::int64_t>(rng() % 2001) - 1000;
    case 2: return static_cast<std::int64_t>(rng());
    case 3: {
      // Products of small primes, so that reduction has work to do.
      std::int64_t v = 1;
      for (int i = 0; i < 12; ++i) {
        static const int primes[] = {2, 3, 5, 7, 11, 13};
        v *= primes[rng() % 6];
      }
      return rng() & 1 ? v : -v;
    }
    // A right shift by 0 to 62 spreads magnitudes over every bit width.
    default: return static_cast<std::int64_t>(rng() >> (rng() % 63));
  }
}

TEST(Rational, RandomisedAgainstExactReference) {
  // A fixed seed makes each run draw the same pairs.
  std::mt19937_64 rng(20261214);
  int pairs = 0;
  while (pairs < 20000) {
    auto a = Rational::make(random_operand(rng), random_operand(rng));
    auto b = Rational::make(random_operand(rng), random_operand(rng));
    // Pairs that make rejects, such as a zero denominator, are skipped and not counted.
    if (!a || !b) continue;
    ++pairs;
    // Products of two int64 values always fit in i128, so the reference sees exact cross products.
    i128 an = a->num, ad = a->den, bn = b->num, bd = b->den;
    EXPECT_EQ(checked_add(*a, *b), reference(an * bd + bn * ad, ad * bd))
        << a->text() << " + " << b->text();
    // Subtracting INT64_MIN is expected to fail regardless of a, as in the table above.
    auto want_sub = b->num == kMin ? std::nullopt : reference(an * bd - bn * ad, ad * bd);
    EXPECT_EQ(checked_sub(*a, *b), want_sub) << a->text() << " - " << b->text();
    EXPECT_EQ(checked_mul(*a, *b), reference(an * bn, ad * bd))
        << a->text() << " * " << b->text();
    auto want_div = b->num == 0 ? std::nullopt : reference(an * bd, ad * bn);
    EXPECT_EQ(checked_div(*a, *b), want_div) << a->text() << " / " << b->text();
    // Ordering must agree with the exact cross-product comparison; both denominators are positive,
    // so the direction is preserved.
    EXPECT_EQ(*a < *b, an * bd < bn * ad);
  }
}

// Whole operands take the 64-bit path; at the edges of the range it must
// agree with the exact 128-bit reference, overflow and INT64_MIN included.
TEST(Rational, WholeNumbersMatchTheExactReference) {
  // 3037000499 squared fits in int64 but 3037000500 squared does not, so these pairs sit on the
  // multiplication edge.
  const std::int64_t edges[] = {0,        1,        -1,       2,          -2,        3,
                                kMax,     kMin,     kMax - 1, kMin + 1,   kMax / 2,  kMin / 2,
                                1ll << 32, -(1ll << 32), 3037000499ll, 3037000500ll,
                                -3037000500ll, 1ll << 62, -(1ll << 62), 7};
  for (std::int64_t x : edges) {
    for (std::int64_t y : edges) {
      const Rational a = Rational::integer(x), b = Rational::integer(y);
      const i128 an = x, bn = y;
      EXPECT_EQ(checked_add(a, b), reference(an + bn, 1)) << x << " + " << y;
      auto want_sub = y == kMin ? std::nullopt : reference(an - bn, 1);
      EXPECT_EQ(checked_sub(a, b), want_sub) << x << " - " << y;
      EXPECT_EQ(checked_mul(a, b), reference(an * bn, 1)) << x << " * " << y;
      auto want_div = y == 0 ? std::nullopt : reference(an, bn);
      EXPECT_EQ(checked_div(a, b), want_div) << x << " / " << y;
      EXPECT_EQ(a <=> b, x <=> y) << x << " <=> " << y;
      EXPECT_EQ(a == b, x == y);
      // A whole number against a fraction takes the general path both ways.
      const Rational half{1, 2};
      // x + 1/2 is exactly (2x + 1)/2, which the reference rejects once 2x + 1 leaves the range.
      EXPECT_EQ(checked_add(a, half), reference(2 * an + 1, 2)) << x << " + 1/2";
      EXPECT_EQ(half < a, 1 < 2 * an) << x;
    }
  }
  // The cases where the 64-bit path must give nothing, spelled out.
  EXPECT_EQ(checked_add(r(kMax), r(1)), std::nullopt);
  EXPECT_EQ(checked_sub(r(kMin), r(1)), std::nullopt);
  EXPECT_EQ(checked_sub(r(-1), r(kMin)), std::nullopt);  // fits, but -INT64_MIN does not
  EXPECT_EQ(checked_mul(r(kMin), r(-1)), std::nullopt);
  EXPECT_EQ(checked_mul(r(3037000500ll), r(3037000500ll)), std::nullopt);
  EXPECT_EQ(checked_div(r(kMin), r(-1)), std::nullopt);
  // INT64_MIN is even, so halving it is exact.
  EXPECT_EQ(checked_div(r(kMin), r(2)), r(kMin / 2));
  EXPECT_EQ(checked_div(r(7), r(-2)), r(-7, 2));
  EXPECT_EQ(checked_div(r(-6), r(-3)), r(2));
}

// Every expected result keeps the denominator at or below m. With m = 1, 0.7 gives 1 and 0.4 gives
// 0. A limit of 0, a NaN or an infinity gives nothing, and 1e12 + 1024 is rejected while 1e12 is
// accepted.
TEST(Rational, Approximate) {
  struct Case {
    std::int64_t m;
    double x;
    std::optional<Rational> want;
  } cases[] = {
      {1000, std::numbers::pi, Rational{355, 113}},
      {40320, 0.1, Rational{1, 10}},
      {1000, -0.5, Rational{-1, 2}},
      {1000, 0.0, Rational{0, 1}},
      {1000, -0.0, Rational{0, 1}},
      {0, 0.5, std::nullopt},
      {1000, std::nan(""), std::nullopt},
      {1000, INFINITY, std::nullopt},
      {1000, 1e12 + 1024, std::nullopt},
      {1000, 1e12, Rational{1000000000000, 1}},
      {40320, 1.0 / 3.0, Rational{1, 3}},
      {40320, 0.375, Rational{3, 8}},
      {10, std::numbers::pi, Rational{22, 7}},
      {1, 0.7, Rational{1, 1}},
      {1, 0.4, Rational{0, 1}},
      {1000, 0.6666, Rational{2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(approximate(c.m, c.x), c.want) << c.m << " " << c.x;
  }
}

TempoMap map(std::initializer_list<TempoPoint> points) { return TempoMap{points}; }

TEST(TempoMap, SingleTempo) {
  // Fields are position, bpm, beat unit and ramp. 120 quarter beats per minute is 30 whole notes a
  // minute, or 2 s per whole note, so position 3/8 is 0.75 s.
  TempoMap m = map({{r(0), 120, r(1, 4), false}});
  EXPECT_EQ(m.seconds_at(r(1)), 2.0);
  EXPECT_EQ(m.seconds_at(r(3, 8)), 0.75);
  // Positions and times before zero map to zero, and an empty map gives zero for any input.
  EXPECT_EQ(m.seconds_at(r(-1)), 0.0);
  EXPECT_EQ(m.position_at_seconds(3.0), 1.5);
  EXPECT_EQ(m.position_at_seconds(-1.0), 0.0);
  EXPECT_EQ(TempoMap{}.seconds_at(r(1)), 0.0);
  EXPECT_EQ(TempoMap{}.position_at_seconds(1.0), 0.0);
  // A dotted-quarter beat: 60 / (60 × 3/8) seconds per whole note.
  EXPECT_DOUBLE_EQ(map({{r(0), 60, r(3, 8), false}}).seconds_at(r(3, 8)), 1.0);
}

TEST(TempoMap, RampIsLinearInSecondsPerWholeNote) {
  // The ramp runs from 4 s per whole note at 60 bpm down to 2 s at 120 bpm, linearly in position.
  // The integral over 0 to 1 of (4 − 2p) is 3, and over 0 to 1/2 it is 1.75. After position 1 each
  // whole note takes 2 s, so position 2 is at 5 s.
  TempoMap m = map({{r(0), 60, r(1, 4), true}, {r(1), 120, r(1, 4), false}});
  EXPECT_EQ(m.seconds_at(r(1)), 3.0);
  EXPECT_EQ(m.seconds_at(r(1, 2)), 1.75);
  EXPECT_EQ(m.seconds_at(r(2)), 5.0);
  EXPECT_DOUBLE_EQ(m.position_at_seconds(1.75), 0.5);
  EXPECT_DOUBLE_EQ(m.position_at_seconds(3.0), 1.0);
  EXPECT_DOUBLE_EQ(m.position_at_seconds(5.0), 2.0);

  m.points[0].ramp = false;
  // Without the ramp the first whole note takes 4 s. Six seconds is then 1 whole note plus 2 s at
  // 2 s per whole note, giving position 2.
  EXPECT_EQ(m.seconds_at(r(1)), 4.0);
  EXPECT_EQ(m.position_at_seconds(6.0), 2.0);

  // A ramp flag on the last point has no effect.
  TempoMap last = map({{r(0), 120, r(1, 4), true}});
  EXPECT_EQ(last.seconds_at(r(2)), 4.0);
}

TEST(TempoMap, PositionInvertsSecondsAcrossSegments) {
  TempoMap m = map({{r(0), 90, r(1, 4), true},
                    {r(3, 2), 140, r(1, 4), false},
                    {r(5, 2), 70, r(3, 8), true},
                    {r(4), 70, r(3, 8), false}});  // a ramp between equal tempos
  for (int i = 0; i <= 50; ++i) {
    Rational pos = r(i, 10);
    // Converting to seconds and back must recover every position from 0 to 5 in steps of 1/10
    // within 1e-9.
    EXPECT_NEAR(m.position_at_seconds(m.seconds_at(pos)), pos.to_double(), 1e-9) << pos.text();
  }
}

TEST(TempoMap, Validate) {
  auto msg = [](TempoMap m) {
    auto v = m.validate();
    return v ? std::string("ok") : v.error();
  };
  TempoPoint at0{r(0), 120, r(1, 4), false};
  EXPECT_EQ(msg(TempoMap{}), "tempo map is empty");
  EXPECT_EQ(msg(map({at0})), "ok");
  // Points at the same position are rejected as not strictly increasing.
  EXPECT_EQ(msg(map({at0, at0})), "tempo points must be strictly increasing");
  EXPECT_EQ(msg(map({{r(1, 4), 120, r(1, 4), false}})), "first tempo point must be at position 0");
  EXPECT_EQ(msg(map({{r(1, 4), 120, r(1, 4), false}, at0})),
            "first tempo point must be at position 0");
  // Both ends of the 1 to 1000 bpm range are accepted.
  EXPECT_EQ(msg(map({{r(0), 1000, r(1, 4), false}})), "ok");
  EXPECT_EQ(msg(map({{r(0), 1, r(1, 4), false}})), "ok");
  EXPECT_EQ(msg(map({{r(0), 1000.5, r(1, 4), false}})), "tempo 1000.5 bpm is outside [1, 1000]");
  EXPECT_EQ(msg(map({{r(0), 1200, r(1, 4), false}})), "tempo 1200 bpm is outside [1, 1000]");
  EXPECT_EQ(msg(map({{r(0), 0.5, r(1, 4), false}})), "tempo 0.5 bpm is outside [1, 1000]");
  // Non-finite tempos are named "NaN" and "inf" in the message.
  EXPECT_EQ(msg(map({{r(0), std::nan(""), r(1, 4), false}})), "tempo NaN bpm is outside [1, 1000]");
  EXPECT_EQ(msg(map({{r(0), INFINITY, r(1, 4), false}})), "tempo inf bpm is outside [1, 1000]");
  EXPECT_EQ(msg(map({{r(0), 120, r(0), false}})), "beat unit must be positive");
  EXPECT_EQ(msg(map({{r(0), 120, r(-1, 4), false}})), "beat unit must be positive");
  // Points are checked in order: the bad beat unit comes before the bad tempo.
  EXPECT_EQ(msg(map({{r(0), 120, r(0), false}, {r(1), 2000, r(1, 4), false}})),
            "beat unit must be positive");
}

TEST(SignaturePoint, BarAndBeatLengths) {
  // A 6/8 signature gives a bar of 6 × 1/8 = 3/4 and a beat of 1/8.
  EXPECT_EQ((SignaturePoint{r(0), 6, 8}.bar_length()), r(3, 4));
  EXPECT_EQ((SignaturePoint{r(0), 6, 8}.beat_length()), r(1, 8));
  // A zero numerator gives a zero-length bar.
  EXPECT_EQ((SignaturePoint{r(0), 0, 4}.bar_length()), r(0));
  // A zero denominator yields lengths of 1 instead of dividing by zero.
  EXPECT_EQ((SignaturePoint{r(0), 3, 0}.bar_length()), r(1));
  EXPECT_EQ((SignaturePoint{r(0), 3, 0}.beat_length()), r(1));
  // The largest 32-bit numerator over the same denominator reduces to exactly 1.
  EXPECT_EQ((SignaturePoint{r(0), 4294967295u, 4294967295u}.bar_length()), r(1));
}

}  // namespace
}  // namespace tonvel_ir::time
