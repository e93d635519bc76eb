#pragma once
// One parameter of an engine or effect as the registry describes it, and the
// three functions its rows are built on: the read-out in its unit, the slider
// position of a value and the value at a slider position (logarithmic for
// wide ranges of hertz and seconds).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_ui::core {

struct LabParam {
  std::string name;
  // A unit word of the engine library: "seconds", "hertz", "decibel",
  // "semitones", "count", "degrees", "choice", "hertz_list", …
  std::string unit;
  double min = 0;
  double max = 0;
  double default_value = 0;
  std::optional<std::string> default_choice;
  std::optional<std::vector<std::string>> choices;
  bool automatable = false;
  std::string doc;

  bool operator==(const LabParam&) const = default;

  // The value in the unit: "250.0 ms", "1.500 kHz", "+0.0 dB", "2". The unit's
  // band is chosen before rounding, so 999.999 Hz reads "1000.00 Hz".
  std::string display(double value) const;
  // The slider position of a value: 0…1 inside the range, outside it beyond
  // (never clamped at the top; the linear mapping not at the bottom either).
  // 0 when min is not below max.
  double position(double value) const;
  // The value at a slider position (clamped to 0…1 first); whole for a count.
  double value(double position) const;
  // Seconds or hertz from a positive min over at least a hundredfold range.
  bool logarithmic() const;
};

// The records of the registry hash by content; std::hash takes it from here.
std::size_t hash_value(const LabParam& p);

}  // namespace tonvel_ui::core
