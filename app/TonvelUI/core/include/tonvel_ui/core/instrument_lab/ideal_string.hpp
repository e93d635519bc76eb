#pragma once
// The ideal-string calculator: the fundamental of a perfectly flexible,
// lossless string fixed at both ends, f = √(T / μ) / (2L), its note and the
// wave speed √(T / μ). A reference beside the plucked and bowed engines; it
// reads and writes nothing of the instrument.

#include <optional>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

struct IdealString {
  // The inputs' defaults, remembered between runs: a guitar's high E string.
  static constexpr double kDefaultLength = 0.65;      // metres
  static constexpr double kDefaultTension = 73;       // newtons
  static constexpr double kDefaultDensity = 0.00038;  // kilograms per metre

  static constexpr std::string_view kTitle = "Ideal string \u00B7 f = (1 / 2L) \u00B7 \u221A(T / \u03BC)";
  static constexpr std::string_view kInvalid = "Length, tension and linear density must all be positive numbers.";
  static constexpr std::string_view kNote =
      "Schematic reference: perfectly flexible, lossless string fixed at both ends. The plucked and bowed engines "
      "add stiffness, damping and a resonant body, and are tuned to the note you play, not to these quantities.";

  // Hz; none unless all three are finite and above zero.
  static std::optional<double> frequency(double length, double tension, double density);
  // Metres per second, √(T / μ).
  static double wave_speed(double tension, double density);
  // "f₁ = 337.2 Hz (E4 +39¢) · wave speed 438.3 m/s", or none for inputs
  // that give no frequency (the view shows kInvalid then).
  static std::optional<std::string> result(double length, double tension, double density);
};

}  // namespace tonvel_ui::core
