/*
 * Computes the fundamental of an ideal string, f = √(tension/density) / (2·length), and formats it
 * with its note name and wave speed.
 */
#include "tonvel_ui/core/instrument_lab/ideal_string.hpp"

#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"

namespace tonvel_ui::core {

namespace {

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

// A non-finite or non-positive input gives no result. Example: length 0.65, tension 70 and density
// 0.001 give a speed of ≈ 264.6 and f ≈ 203.5 Hz.
std::optional<double> IdealString::frequency(double length, double tension, double density) {
  if (!positive_finite(length) || !positive_finite(tension) || !positive_finite(density)) return std::nullopt;
  return wave_speed(tension, density) / (2 * length);
}

// Does no checks of its own; result reaches it only after frequency has accepted the inputs.
double IdealString::wave_speed(double tension, double density) { return std::sqrt(tension / density); }

std::optional<std::string> IdealString::result(double length, double tension, double density) {
  const auto f = frequency(length, tension, density);
  if (!f) return std::nullopt;
  namespace format = tonvel_design::core::format;
  return "f\u2081 = " + format::hertz(*f) + " (" + format::note_name(format::midi_from_hz(*f, 440)) +
         ") \u00B7 wave speed " + tonvel_base::fixed_number_text(wave_speed(tension, density), 1) + " m/s";
}

}  // namespace tonvel_ui::core
