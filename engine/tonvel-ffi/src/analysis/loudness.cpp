/*
 * Measures the loudness of a stereo buffer. A loudness meter is fed in steps of a tenth of a
 * second, and after each step the highest momentary and short-term values are tracked and the
 * audible short-term values are kept. When the pass ends, those kept values and the integrated
 * loudness give the loudness range. True and sample peaks are taken over the whole channels, and
 * everything is written as a compact JSON object with its keys in alphabetical order.
 */
#include "tonvel_ffi/analysis/loudness.hpp"

#include "analysis/decibels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_dsp/analysis/meters/levels.hpp"
#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

namespace tonvel_ffi::analysis {
namespace {

namespace meters = tonvel_dsp::analysis::meters;

// Short-term values at or below this are silence and stay out of the range.
inline constexpr double kRangeAbsoluteGate = -70.0;
// The range counts short-term values at most this far below the integrated
// loudness.
inline constexpr double kRangeRelativeGate = 20.0;
// The range needs at least this many short-term values (one second).
inline constexpr std::size_t kRangeMinValues = 10;
// The range is the spread between the 10th and 95th percentiles of the gated short-term values.
inline constexpr double kRangeLow = 0.1;
inline constexpr double kRangeHigh = 0.95;

double loudness_range(std::vector<double> history, double integrated) {
  if (history.size() < kRangeMinValues) return 0.0;
  // The negated test also drops NaN values. If the integrated loudness is negative infinity, the
  // gate is too, and every value stays.
  std::erase_if(history, [&](double v) { return !(v >= integrated - kRangeRelativeGate); });
  if (history.size() < 2) return 0.0;
  std::sort(history.begin(), history.end());
  const double last = static_cast<double>(history.size() - 1);
  // Picks by nearest rank. With 11 values, last is 10, so 0.1 picks index 1 and 0.95 picks
  // round(9.5) = 10.
  const auto at = [&](double q) { return history[static_cast<std::size_t>(std::round(q * last))]; };
  return at(kRangeHigh) - at(kRangeLow);
}

double true_peak_of(std::span<const float> samples, std::uint32_t rate) {
  meters::TruePeak meter(static_cast<float>(rate));
  meter.process(samples);
  return meter.peak();
}

}  // namespace

std::string loudness_of(std::span<const float> left, std::span<const float> right, std::uint32_t rate) {
  // Both channels are cut to the shorter length so that each chunk reaches the meter in step.
  const std::size_t frames = std::min(left.size(), right.size());
  left = left.first(frames);
  right = right.first(frames);

  meters::LoudnessMeter meter(rate, 2);
  // A step is a tenth of a second, for example 4800 frames at 48000 Hz; rates below 10 still
  // advance one frame. The last chunk may be shorter.
  const std::size_t step = std::max<std::size_t>(rate / 10, 1);
  double momentary_max = -std::numeric_limits<double>::infinity();
  double short_term_max = -std::numeric_limits<double>::infinity();
  std::vector<double> history;
  for (std::size_t at = 0; at < frames; at += step) {
    const std::size_t n = std::min(step, frames - at);
    meter.process(left.subspan(at, n), right.subspan(at, n));
    const double momentary = meter.momentary();
    const double short_term = meter.short_term();
    if (momentary > momentary_max) momentary_max = momentary;
    if (short_term > short_term_max) short_term_max = short_term;
    // Only short-term values above the absolute gate are kept, one for each step.
    if (short_term > kRangeAbsoluteGate) history.push_back(short_term);
  }
  const double integrated = meter.integrated();
  const double range = loudness_range(std::move(history), integrated);
  // True peak is measured per channel, and the larger of the two is reported.
  const double true_peak = std::max(true_peak_of(left, rate), true_peak_of(right, rate));
  const double sample_peak =
      std::max(meters::sample_peak(left), meters::sample_peak(right));

  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("integrated");
  w.number(bounded_db(integrated));
  w.key("momentary_max");
  w.number(bounded_db(momentary_max));
  w.key("range");
  // The range is already a difference in dB, so it is written without bounded_db.
  w.number(range);
  w.key("sample_peak_db");
  w.number(bounded_db(level_db(sample_peak)));
  w.key("short_term_max");
  w.number(bounded_db(short_term_max));
  w.key("true_peak_db");
  w.number(bounded_db(level_db(true_peak)));
  w.end_object();
  return out;
}

}  // namespace tonvel_ffi::analysis
