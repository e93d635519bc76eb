/*
 * Partials are held as rotating, decaying phasors in parallel arrays. push appends one and fills
 * the next free slot in order.
 */
#include "tonvel_dsp/osc/additive_bank.hpp"

#include <cmath>

#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::osc {

AdditiveBank::AdditiveBank(size_t capacity)
    : re(capacity, 0.0f),
      im(capacity, 0.0f),
      cos(capacity, 1.0f),
      sin(capacity, 0.0f),
      decay(capacity, 1.0f) {}

void AdditiveBank::push(float freq, float amp, float t60, float rate) {
  // NaN, non-positive or at-or-above-Nyquist frequencies are dropped silently, and so is a push
  // into a full bank.
  if (!(freq > 0.0f) || !(freq < 0.5f * rate) || count >= capacity()) return;
  const uint32_t i = count;
  const float theta = tonvel_base::f32::kTwoPi * freq / rate;
  cos[i] = std::cos(theta);
  sin[i] = std::sin(theta);
  re[i] = amp;
  im[i] = 0.0f;
  // An infinite or NaN t60 gives decay 1, a partial that never fades.
  decay[i] = std::isfinite(t60) ? std::exp(-6.907755f / (std::fmax(t60, 0.0001f) * rate)) : 1.0f;
  count = count + 1;
}

}  // namespace tonvel_dsp::osc
