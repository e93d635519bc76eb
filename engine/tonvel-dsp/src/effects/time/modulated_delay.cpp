// The modulated delay lines of the chorus and the flanger.

#include "tonvel_dsp/effects/time/modulated_delay.hpp"

#include <algorithm>

#include "analysis/fft/passes.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/delay_line.hpp"

namespace tonvel_dsp::effects::time {

namespace {

using core::Lanes;

}  // namespace

void ModulatedDelay::prepare(float seconds, float sample_rate) {
  const size_t n = tonvel_base::saturating_cast<size_t>(seconds * sample_rate) + 8;
  const size_t length = core::DelayLine::length_for(n);
  for (Line& line : lines_) {
    line.samples.assign(length + Line::kGuard, 0.0f);
    line.mask = static_cast<uint32_t>(length - 1);
    line.write_index = 0;
  }
  last_ = {0.0f, 0.0f};
}

void ModulatedDelay::reset() {
  for (Line& line : lines_) std::fill(line.samples.begin(), line.samples.end(), 0.0f);
  last_ = {0.0f, 0.0f};
}

float ModulatedDelay::read(size_t c, float d) const {
  const Line& line = lines_[c];
  d = core::at_most(core::at_least(d, kMinDelay), line.length() - 3.0f);
  const float whole = std::trunc(d);
  const float* t = line.taps(tonvel_base::saturating_cast<uint32_t>(whole));
  return lagrange4(d - whole, t[3], t[2], t[1], t[0]);
}

// Inlined into the frame loop below.
[[gnu::always_inline]] inline Lanes ModulatedDelay::read_pairs(Lanes d) const {
  const Lanes lo = core::all_lanes(kMinDelay);
  const Lanes hi = Lanes{lines_[0].length(), lines_[0].length(), lines_[1].length(),
                         lines_[1].length()} -
                   3.0f;
  d = d > lo ? d : lo;
  d = d < hi ? d : hi;
  // d is now finite and at least 2, where truncating through the integers
  // is std::trunc.
  const core::LaneMask k = __builtin_convertvector(d, core::LaneMask);
  const Lanes whole = __builtin_convertvector(k, Lanes);
  Lanes taps[4] = {
      core::load_lanes(lines_[0].taps(static_cast<uint32_t>(k[0]))),
      core::load_lanes(lines_[0].taps(static_cast<uint32_t>(k[1]))),
      core::load_lanes(lines_[1].taps(static_cast<uint32_t>(k[2]))),
      core::load_lanes(lines_[1].taps(static_cast<uint32_t>(k[3]))),
  };
  // Row j now holds the taps at delay k + 2 − j of the four reads.
  analysis::fft::passes::transpose(taps);
  return lagrange4(d - whole, taps[3], taps[2], taps[1], taps[0]);
}

void ModulatedDelay::process_pairs(const float* delays, float feedback, float* left, float* right,
                                   size_t count) {
  // The previous outputs in locals: the lines' stores could alias them.
  float last_left = last_[0];
  float last_right = last_[1];
  for (size_t i = 0; i < count; ++i) {
    const Lanes r = read_pairs(core::load_lanes(delays + 4 * i));
    const float yl = (r[0] + r[1]) * 0.5f;
    const float yr = (r[2] + r[3]) * 0.5f;
    lines_[0].write(core::flush(left[i] + feedback * last_left));
    lines_[1].write(core::flush(right[i] + feedback * last_right));
    last_left = yl;
    last_right = yr;
    left[i] = yl;
    right[i] = yr;
  }
  last_ = {last_left, last_right};
}

}  // namespace tonvel_dsp::effects::time
