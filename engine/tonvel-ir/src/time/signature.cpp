#include "tonvel_ir/time/signature.hpp"

namespace tonvel_ir::time {

// Both fields are at most 2^32 - 1, so the pair always normalises.
Rational SignaturePoint::bar_length() const {
  if (denominator == 0) return Rational::integer(1);
  return *Rational::make(numerator, denominator);
}

Rational SignaturePoint::beat_length() const {
  if (denominator == 0) return Rational::integer(1);
  return *Rational::make(1, denominator);
}

}  // namespace tonvel_ir::time
