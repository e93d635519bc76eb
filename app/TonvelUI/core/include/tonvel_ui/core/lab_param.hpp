#pragma once
// One parameter of an engine or effect as the registry describes it (the
// bridge's registry record), and the three functions its rows are built
// on: the read-out in its unit, the slider position of a value and the
// value at a slider position (logarithmic for wide ranges of hertz and
// seconds).

#include <string>

#include "tonvel_bridge/registry.hpp"

namespace tonvel_ui::core {

// Its `unit` is a unit word of the engine library: "seconds", "hertz",
// "decibel", "semitones", "count", "degrees", "choice", "hertz_list", …
using LabParam = tonvel_bridge::ParamDescription;

// The value in the unit: "250.0 ms", "1.500 kHz", "+0.0 dB", "2". The unit's
// band is chosen before rounding, so 999.999 Hz reads "1000.00 Hz".
std::string param_display(const LabParam& p, double value);
// The slider position of a value: 0…1 inside the range, outside it beyond
// (never clamped at the top; the linear mapping not at the bottom either).
// 0 when min is not below max.
double param_position(const LabParam& p, double value);
// The value at a slider position (clamped to 0…1 first); whole for a count.
double param_value(const LabParam& p, double position);
// Seconds or hertz from a positive min over at least a hundredfold range.
bool param_logarithmic(const LabParam& p);

}  // namespace tonvel_ui::core
