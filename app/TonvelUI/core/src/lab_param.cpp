#include "tonvel_ui/core/lab_param.hpp"

#include <cmath>
#include <cstdint>

#include "tonvel_base/saturate.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_design/core/fixed_text.hpp"

namespace tonvel_ui::core {

using tonvel_design::core::fixed_text;

std::string LabParam::display(double v) const {
  if (unit == "seconds") {
    if (v < 1) return fixed_text(v * 1000, 1) + " ms";
    return fixed_text(v, 3) + " s";
  }
  if (unit == "hertz") {
    if (v < 1000) return fixed_text(v, 2) + " Hz";
    return fixed_text(v / 1000, 3) + " kHz";
  }
  if (unit == "decibel") return fixed_text(v, 1, true) + " dB";
  if (unit == "semitones") return fixed_text(v, 3, true) + " st";
  if (unit == "count") {
    // A count that is not a number has no whole part to show.
    if (!std::isfinite(v)) return "0";
    return std::to_string(tonvel_base::saturating_cast<std::int64_t>(v));
  }
  if (unit == "degrees") return fixed_text(v, 1) + "\u00B0";
  return fixed_text(v, 3);
}

bool LabParam::logarithmic() const {
  return (unit == "seconds" || unit == "hertz") && min > 0 && max / min >= 100;
}

double LabParam::position(double v) const {
  if (!(min < max)) return 0;
  if (logarithmic()) {
    const double w = v <= min ? min : v;
    return (std::log(w) - std::log(min)) / (std::log(max) - std::log(min));
  }
  return (v - min) / (max - min);
}

double LabParam::value(double p) const {
  if (p <= 0) {
    p = 0;
  } else if (p > 1) {
    p = 1;
  }
  double v = logarithmic() ? std::exp(std::log(min) + p * (std::log(max) - std::log(min)))
                           : min + p * (max - min);
  if (unit == "count") v = std::round(v);
  return v;
}

std::size_t hash_value(const LabParam& p) {
  std::size_t seed = 0;
  tonvel_bridge::hash_into(seed, p.name);
  tonvel_bridge::hash_into(seed, p.unit);
  tonvel_bridge::hash_into(seed, p.min);
  tonvel_bridge::hash_into(seed, p.max);
  tonvel_bridge::hash_into(seed, p.default_value);
  tonvel_bridge::hash_into(seed, p.default_choice);
  tonvel_bridge::hash_into(seed, p.choices);
  tonvel_bridge::hash_into(seed, p.automatable);
  tonvel_bridge::hash_into(seed, p.doc);
  return seed;
}

}  // namespace tonvel_ui::core
