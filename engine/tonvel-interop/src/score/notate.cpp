#include "score/notate.hpp"

#include <array>
#include <cmath>

#include "score/rational_ops.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_interop::score {
namespace {

// The shortest value written: a 128th note (NoteType 7).
constexpr int kShortestType = 7;
constexpr Rational kShortest{1, 128};

// Tuplets tried, in this order, for durations whose denominator is not a
// power of two.
constexpr std::array<Tuplet, 3> kTuplets{Tuplet{3, 2}, Tuplet{5, 4}, Tuplet{7, 4}};

// The longest plain value 1/2^k at most d (the whole note also for d >= 1).
int longest_type_within(Rational d) {
  int k = 0;
  while (k < kShortestType && note_type_length(static_cast<NoteType>(k)) > d) ++k;
  return k;
}

}  // namespace

Rational split_binary(Rational d, std::vector<NotatedPiece>& pieces) {
  while (d >= kShortest) {
    const int k = longest_type_within(d);
    const auto type = static_cast<NoteType>(k);
    const std::int64_t den = note_type_length(type).den;
    NotatedPiece piece{note_type_length(type), type, 0, std::nullopt};
    // A double dot only ends a duration (7v/4 exactly); a single dot needs
    // room for half the value again. Neither goes below a 32nd or a 64th.
    if (k <= 5 && d == Rational{7, 4 * den}) {
      piece.duration = Rational{7, 4 * den};
      piece.dots = 2;
    } else if (k <= 6 && d >= Rational{3, 2 * den}) {
      piece.duration = Rational{3, 2 * den};
      piece.dots = 1;
    }
    auto rest = tonvel_ir::time::checked_sub(d, piece.duration);
    if (!rest) break;
    pieces.push_back(piece);
    d = *rest;
  }
  return d;
}

Rational split_notatable(Rational d, std::vector<NotatedPiece>& pieces) {
  if (d <= Rational{}) return Rational{};
  if (is_power_of_two(d.den)) return split_binary(d, pieces);

  for (const Tuplet& t : kTuplets) {
    if (d.den % t.actual != 0 || d.den < t.actual || !is_power_of_two(d.den / t.actual)) continue;
    // In the tuplet's own time the duration is d × actual/normal, which
    // must be a plain binary value.
    const Rational up{t.actual, t.normal};
    const Rational down{t.normal, t.actual};
    auto scaled = tonvel_ir::time::checked_mul(d, up);
    if (!is_power_of_two(scaled ? scaled->den : d.den)) continue;
    std::vector<NotatedPiece> inner;
    const Rational rest = split_binary(*scaled, inner);
    for (NotatedPiece& p : inner) {
      p.duration = mul_or(p.duration, down, p.duration);
      p.tuplet = t;
      pieces.push_back(p);
    }
    return mul_or(rest, down, rest);
  }

  // No tuplet fits (1/9, 1/11): write the 128ths that fit and report the rest.
  const double in_128ths =
      static_cast<double>(d.num) / static_cast<double>(d.den) * 128.0;
  const auto whole_128ths = tonvel_base::saturating_cast<std::int64_t>(std::floor(in_128ths));
  const Rational q = Rational::make(whole_128ths, 128).value_or(Rational{});
  split_binary(q, pieces);
  return sub_or(d, q, Rational{});
}

}  // namespace tonvel_interop::score
