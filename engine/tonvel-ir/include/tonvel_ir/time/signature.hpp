#pragma once
// A metre change of a program, and the bar and beat lengths the runtime's
// beat grid is laid out with.

#include <cstdint>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::time {

struct SignaturePoint {
  Rational at;
  // Beats per bar.
  std::uint32_t numerator = 4;
  // The note value of the beat (4 for quarters).
  std::uint32_t denominator = 4;

  // numerator/denominator whole notes, normalised (6/8 is 3/4); 1/1 when the
  // denominator is 0.
  Rational bar_length() const;
  // 1/denominator whole notes; 1/1 when the denominator is 0.
  Rational beat_length() const;

  bool operator==(const SignaturePoint&) const = default;
};

}  // namespace tonvel_ir::time
