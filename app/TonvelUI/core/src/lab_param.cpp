/*
 * Turns a LabParam's value into display text, into a slider position in [0, 1], and back again,
 * all according to its unit string. Position and value are inverse maps over [min, max]. They are
 * logarithmic for seconds or hertz ranges spanning a factor of 100 or more, and linear otherwise.
 */
#include "tonvel_ui/core/lab_param.hpp"

#include <cmath>
#include <cstdint>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

// Seconds below 1 are shown as milliseconds, and hertz from 1000 up as kHz. An unknown unit gets
// three decimals and no suffix.
std::string param_display(const LabParam& p, double v) {
  const std::string& unit = p.unit;
  if (unit == "seconds") {
    if (v < 1) return fixed_number_text(v * 1000, 1) + " ms";
    return fixed_number_text(v, 3) + " s";
  }
  if (unit == "hertz") {
    if (v < 1000) return fixed_number_text(v, 2) + " Hz";
    return fixed_number_text(v / 1000, 3) + " kHz";
  }
  if (unit == "decibel") return fixed_number_text(v, 1, true) + " dB";
  if (unit == "semitones") return fixed_number_text(v, 3, true) + " st";
  if (unit == "count") {
    // A count that is not a number has no whole part to show.
    if (!std::isfinite(v)) return "0";
    return std::to_string(tonvel_base::saturating_cast<std::int64_t>(v));
  }
  if (unit == "degrees") return fixed_number_text(v, 1) + "\u00B0";
  return fixed_number_text(v, 3);
}

bool param_logarithmic(const LabParam& p) {
  // min 20 and max 20000 give a ratio of 1000 and so a logarithmic scale. min 0 stays linear.
  return (p.unit == "seconds" || p.unit == "hertz") && p.min > 0 && p.max / p.min >= 100;
}

double param_position(const LabParam& p, double v) {
  // An empty, inverted or NaN range puts every value at 0. On the log scale, values below min are
  // raised to min so the logarithm stays defined.
  if (!(p.min < p.max)) return 0;
  if (param_logarithmic(p)) {
    const double w = v <= p.min ? p.min : v;
    return (std::log(w) - std::log(p.min)) / (std::log(p.max) - std::log(p.min));
  }
  return (v - p.min) / (p.max - p.min);
}

double param_value(const LabParam& p, double position) {
  if (position <= 0) {
    position = 0;
  } else if (position > 1) {
    position = 1;
  }
  double v = param_logarithmic(p) ? std::exp(std::log(p.min) + position * (std::log(p.max) - std::log(p.min)))
                                  : p.min + position * (p.max - p.min);
  // Count values round to the nearest whole number, so a slider steps through integers.
  if (p.unit == "count") v = std::round(v);
  return v;
}

}  // namespace tonvel_ui::core
