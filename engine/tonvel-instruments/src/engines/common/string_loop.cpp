#include "engines/common/string_loop.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_instruments::engines::common {

StringLoop::StringLoop(size_t line_samples, float sample_rate)
    : line(line_samples), rate(sample_rate) {}

void StringLoop::clear() {
  line.clear();
  last = 0.0f;
  dispersion.x1 = 0.0f;
  dispersion.y1 = 0.0f;
}

void StringLoop::retune(float f) {
  // A NaN frequency plays the lowest note rather than poisoning the loop.
  freq = std::fmin(std::fmax(f, lowest_freq()), highest_freq());
  solve();
}

void StringLoop::solve() {
  const float w = tonvel_base::f32::kTwoPi * freq / rate;
  const float c = loss;
  const float sw = std::sin(w);
  const float cw = std::cos(w);
  // Phase delay of the one-zero loss filter at the fundamental (c at DC).
  const float p1 = w > 0.0f ? std::atan2(c * sw, 1.0f - c + c * cw) / w : c;
  const float a = dispersion.a;
  const float p2 = a != 0.0f ? tonvel_dsp::filter::Allpass1::phase_delay(a, w) : 0.0f;
  delay = std::max(rate / freq - (p1 + p2), 2.0f);

  // Gain per period that loses 60 dB in t60 seconds.
  const float g60 = std::pow(10.0f, -3.0f / (freq * t60));
  const float m1 = std::sqrt((c * sw) * (c * sw) + (1.0f - c + c * cw) * (1.0f - c + c * cw));
  const Lagrange3 h = Lagrange3::at(delay - std::floor(delay));
  const float re = h.h0 * std::cos(0.0f) + h.h1 * std::cos(w) + h.h2 * std::cos(2.0f * w) +
                   h.h3 * std::cos(3.0f * w);
  const float im = -(h.h0 * std::sin(0.0f) + h.h1 * std::sin(w) + h.h2 * std::sin(2.0f * w) +
                     h.h3 * std::sin(3.0f * w));
  const float m2 = std::sqrt(re * re + im * im);
  // The all-pass has unit magnitude and needs no compensation.
  gain = std::min(g60 / (m1 * std::max(m2, 0.5f)), 1.0f);
}

void StringLoop::damp(float seconds) {
  t60 = std::max(seconds, 0.005f);
  solve();
}

}  // namespace tonvel_instruments::engines::common
