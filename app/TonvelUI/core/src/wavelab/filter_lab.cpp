/*
 * Support for a filter lab: a key string and a bridge parameter map built from the settings,
 * decibel-to-linear conversion, plot ranges for magnitude, bipolar and mostly positive curves, and
 * a text describing the measuring conditions. The three range helpers share one pass,
 * filter_lab_extremes, which finds the minimum, maximum and largest magnitude of float data.
 * filter_lab_conditions uses the non-linear and time-varying kind lists to add caveats and to
 * raise a warning flag.
 */
#include "tonvel_ui/core/wavelab/filter_lab.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tonvel_base/number_text.hpp"

namespace tonvel_ui::core {

namespace {

// Extremes of float values, widened to double only afterwards.
struct FilterLabExtremes {
  double lo = 0;
  double hi = 0;
  double magnitude = 0;
};

// Callers check for an empty span first, because the result would then be lo = +∞ and hi = -∞. NaN
// values drop out: each min and max comparison with NaN is false, so the running value is kept.
FilterLabExtremes filter_lab_extremes(std::span<const float> v) {
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();
  float mag = 0;
  for (const float x : v) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    mag = std::max(mag, std::fabs(x));
  }
  return {static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(mag)};
}

}  // namespace

// Parts are concatenated in a fixed order (kind, each value pair, each choice pair, amplitude, FFT
// size) with no separator between pairs, so equal settings always give the same key.
std::string filter_lab_key(const FilterLabSettings& s) {
  // Sorted maps keep the names in byte order.
  std::string key = s.kind;
  for (const auto& [name, value] : s.values) key += name + "=" + tonvel_base::json_number_text(value);
  for (const auto& [name, choice] : s.choices) key += name + "=" + choice;
  key += tonvel_base::json_number_text(s.amplitude_db);
  key += std::to_string(s.fft_size);
  return key;
}

std::map<std::string, tonvel_bridge::LabParam> filter_lab_parameters(const FilterLabSettings& s) {
  std::map<std::string, tonvel_bridge::LabParam> map;
  // A name present among both values and choices ends up as the choice, because the choices are
  // written second with insert_or_assign.
  for (const auto& [name, value] : s.values) map.insert_or_assign(name, tonvel_bridge::LabParam::number(value));
  for (const auto& [name, choice] : s.choices) map.insert_or_assign(name, tonvel_bridge::LabParam::choice(choice));
  return map;
}

// Decibels to linear amplitude: 0 dB gives 1, -20 dB gives 0.1, -6 dB gives about 0.501.
double filter_lab_amplitude(double db) { return std::pow(10.0, db / 20.0); }

FilterPlotRange filter_magnitude_range(std::span<const float> db) {
  double top = 6;
  // The top is the peak rounded up to a multiple of 6, at least 6, and the range is always 72 dB
  // tall: a 7.2 dB peak gives ceil(1.2) = 2, so -60…12; a peak of -3 dB gives 6, so -66…6.
  if (!db.empty()) top = std::max(6.0, 6.0 * std::ceil(filter_lab_extremes(db).hi / 6.0));
  return {top - 72, top};
}

FilterPlotRange filter_symmetric_range(std::span<const float> v, double floor) {
  // Symmetric about zero, at least floor wide on each side: floor 0.5 with a largest magnitude of
  // 0.2 gives -0.5…0.5. An empty span counts as magnitude 1.
  const double m = std::max(floor, v.empty() ? 1.0 : filter_lab_extremes(v).magnitude);
  return {-m, m};
}

FilterPlotRange filter_positive_range(std::span<const float> v) {
  if (v.empty()) return {0, 1.1};
  const FilterLabExtremes e = filter_lab_extremes(v);
  // Adds 10% headroom while always including 0 and 1: values from -0.2 to 0.8 give -0.22…1.0.
  return {std::min(0.0, 1.1 * e.lo), std::max(1.0, 1.1 * e.hi)};
}

bool filter_lab_non_linear(std::string_view kind) {
  return std::ranges::find(kFilterLabNonLinear, kind) != kFilterLabNonLinear.end();
}

bool filter_lab_time_varying(std::string_view kind) {
  return std::ranges::find(kFilterLabTimeVarying, kind) != kFilterLabTimeVarying.end();
}

FilterLabConditions filter_lab_conditions(std::string_view kind, double amplitude_db,
                                          const tonvel_bridge::EffectResponse& r) {
  using tonvel_base::fixed_number_text;
  // The level's fraction is dropped, as the menu shows it.
  const auto level = static_cast<std::int64_t>(amplitude_db);
  // Example: a latency of 64 samples at 48000 Hz gives about 1.33 ms.
  const double latency_ms = static_cast<double>(r.latency) / static_cast<double>(r.sample_rate) * 1000;
  FilterLabConditions c;
  c.text = "Measured by running the effect on an impulse of " + std::to_string(level) +
           " dBFS at " + std::to_string(r.sample_rate) + " Hz, fully wet, " + std::to_string(r.fft_size) +
           " samples (bin " + fixed_number_text(r.bin_hz, 2) + " Hz). Reported latency: " +
           std::to_string(r.latency) + " samples (" + fixed_number_text(latency_ms, 2) + " ms).";
  const bool non_linear = filter_lab_non_linear(kind);
  const bool varying = filter_lab_time_varying(kind);
  if (non_linear) {
    c.text += " This effect is non-linear: the curves describe this impulse level only, not a transfer function.";
  }
  if (varying) c.text += " This effect varies in time: the curves are one snapshot of its modulation.";
  // Noted only when the bridge returned fewer impulse samples than the FFT size.
  if (static_cast<std::int64_t>(r.impulse.size()) < r.fft_size) {
    c.text += " The impulse plot shows the first " + std::to_string(r.impulse.size()) + " samples.";
  }
  // The warning is raised when either caveat was added.
  c.warning = non_linear || varying;
  return c;
}

}  // namespace tonvel_ui::core
