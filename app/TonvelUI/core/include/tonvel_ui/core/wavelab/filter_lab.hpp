#pragma once
// The filter lab's rules without a screen: what identifies a measurement
// (the key every run is bound to), the parameters sent to the engine, the
// value ranges of its three frequency plots and the sentence under them
// saying how the curves were measured and how far to trust them.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_bridge/lab.hpp"

namespace tonvel_ui::core {

// Impulse levels in dBFS and FFT sizes, in menu order; the one rate.
inline constexpr std::array<double, 4> kFilterLabLevels{-40, -20, -6, 0};
inline constexpr std::array<std::int64_t, 3> kFilterLabSizes{2048, 8192, 32768};
inline constexpr double kFilterLabRate = 48000;
inline constexpr std::string_view kFilterLabDefaultKind = "filter";

// Effects whose curves hold for the measured level only, and those whose
// curves are one moment of their modulation.
inline constexpr std::array<std::string_view, 7> kFilterLabNonLinear{
    "compressor", "limiter", "gate", "expander", "distortion", "saturation", "bitcrusher"};
inline constexpr std::array<std::string_view, 5> kFilterLabTimeVarying{"chorus", "flanger", "phaser", "tremolo",
                                                                      "autopan"};

// What one measurement is asked for. Only what the user set is held; a
// parameter named nowhere is measured at the engine's default.
struct FilterLabSettings {
  std::string kind{kFilterLabDefaultKind};
  std::map<std::string, double> values;
  std::map<std::string, std::string> choices;
  double amplitude_db = -20;
  std::int64_t fft_size = 8192;

  bool operator==(const FilterLabSettings&) const = default;
};

// The kind, each value as name=number, each choice as name=text (both in
// byte order of the names), the level and the size, run together:
// "filter-20.08192" for the defaults. Numbers are their shortest text with
// ".0" on whole ones.
std::string filter_lab_key(const FilterLabSettings& s);

// Every value as a number, then every choice, which replaces a number of
// the same name.
std::map<std::string, tonvel_bridge::LabParam> filter_lab_parameters(const FilterLabSettings& s);

// 10^(dB/20): -20 dBFS is 0.1.
double filter_lab_amplitude(double db);

struct FilterPlotRange {
  double lower = 0;
  double upper = 1;

  bool operator==(const FilterPlotRange&) const = default;
};

// A 72 dB window whose top is the larger of 6 and the peak raised to a
// multiple of 6.
FilterPlotRange filter_magnitude_range(std::span<const float> db);
// -m…m with m the larger of `floor` and the largest magnitude (1 when empty).
FilterPlotRange filter_symmetric_range(std::span<const float> v, double floor);
// Always holds 0 and 1; 10 % room beyond the extremes.
FilterPlotRange filter_positive_range(std::span<const float> v);

bool filter_lab_non_linear(std::string_view kind);
bool filter_lab_time_varying(std::string_view kind);

// The line under the plots. The kind and the level are the current
// settings, not what the record was measured with.
struct FilterLabConditions {
  std::string text;
  // Drawn in the warning colour: the kind is non-linear or time-varying.
  bool warning = false;
};
FilterLabConditions filter_lab_conditions(std::string_view kind, double amplitude_db,
                                          const tonvel_bridge::EffectResponse& r);

}  // namespace tonvel_ui::core
