/*
 * Chooses one divisions value for a score: the least common multiple of the quarter-note
 * denominators of its lengths and offsets, held at kMaxDivisions. It also converts lengths to
 * whole divisions, rounding. 128-bit arithmetic keeps the intermediate products from overflowing.
 */
#include "musicxml/divisions.hpp"

#include <limits>
#include <numeric>

namespace tonvel_interop::musicxml {
namespace {

// A 128-bit integer, a compiler extension, for products of two 64-bit values.
__extension__ typedef __int128 i128;

// Takes the value's quarter-note denominator into the divisions.
void include(std::int64_t& divisions, score::Rational v) {
  // Times 4 turns whole notes into quarters. When that product cannot be formed, v's own
  // denominator is used.
  const auto quarters = tonvel_ir::time::checked_mul(v, score::Rational{4, 1});
  const std::int64_t den = quarters ? quarters->den : v.den;
  // Example: divisions 3 and v = 3/8 gives quarters 3/2, den 2, and 3 / gcd(3, 2) × 2 = 6.
  const i128 multiple =
      static_cast<i128>(divisions / std::gcd(divisions, den)) * static_cast<i128>(den);
  // A multiple above the cap is skipped and divisions stays as it was. Such values are later
  // rounded by in_divisions.
  if (multiple <= kMaxDivisions) divisions = static_cast<std::int64_t>(multiple);
}

}  // namespace

std::int64_t divisions_of(const score::Score& score) {
  std::int64_t divisions = 1;
  for (const auto& m : score.measures) include(divisions, m.length);
  for (const auto& part : score.parts) {
    for (const auto& pm : part.measures) {
      for (const auto& voice : pm.voices) {
        for (const auto& e : voice) {
          include(divisions, e.duration);
          include(divisions, e.offset);
        }
      }
    }
  }
  return divisions;
}

std::int64_t in_divisions(score::Rational length, std::int64_t divisions) {
  // |num| < 2^63, 4 × divisions < 2^22: the product fits in 128 bits.
  const i128 n = static_cast<i128>(length.num) * 4 * divisions;
  const i128 d = length.den;
  // Truncates, then steps away from zero when the remainder is at least half of d. Example: 1/8
  // with 1 division gives n = 4, d = 8, q = 0, r = 4; 8 >= 8, so q becomes 1.
  i128 q = n / d;
  const i128 r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
  // Out-of-range results saturate at the int64 limits.
  if (q > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (q < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

}  // namespace tonvel_interop::musicxml
