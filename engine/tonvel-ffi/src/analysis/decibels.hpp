#pragma once
// The two decibel rules of the analysis answers: a linear level at or below
// 1e-10 is silence (-200 dB), and a figure in dB is held to [-200, 200] with
// NaN as -200, so every answer is a finite number.

#include <algorithm>
#include <cmath>

namespace tonvel_ffi::analysis {

inline double level_db(double linear) { return linear > 0.0000000001 ? 20.0 * std::log10(linear) : -200.0; }

inline double bounded_db(double db) {
  if (std::isnan(db)) return -200.0;
  if (std::isinf(db)) return db > 0 ? 200.0 : -200.0;
  return std::max(db, -200.0);
}

}  // namespace tonvel_ffi::analysis
