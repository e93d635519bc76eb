#pragma once
// The tuned digital-waveguide string of the plucked-string and electric bass
// engines: a circular delay line read with third-order Lagrange
// interpolation, a one-zero loss filter, an optional first-order dispersion
// all-pass, closed with a loop gain. `solve` tunes it analytically so that
// the read delay plus both filters' phase delays at the fundamental make one
// period, and the fundamental falls 60 dB in `t60` seconds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/filter/allpass1.hpp"

namespace tonvel_instruments::engines::common {

// Third-order Lagrange weights of the taps at delays n - 1, n, n + 1, n + 2
// for a fractional part d, so that the weighted sum reads delay n + d.
struct Lagrange3 {
  float h0, h1, h2, h3;

  static Lagrange3 at(float d) {
    return {-d * (d - 1.0f) * (d - 2.0f) / 6.0f, (d + 1.0f) * (d - 1.0f) * (d - 2.0f) / 2.0f,
            -(d + 1.0f) * d * (d - 2.0f) / 2.0f, (d + 1.0f) * d * (d - 1.0f) / 6.0f};
  }
};

struct StringLoop {
  tonvel_dsp::core::DelayLine line;
  // Samples of the interpolated read (at least 2 after solve).
  float delay = 100.0f;
  // Coefficient c of the loss filter z = (1 - c)·y + c·y_prev.
  float loss = 0.3f;
  // Loop gain, at most 1.
  float gain = 0.99f;
  // Previous interpolated read: the loss filter's memory.
  float last = 0.0f;
  // Coefficient 0 switches it off.
  tonvel_dsp::filter::Allpass1 dispersion{0.0f};
  float rate = 48000.0f;  // Hz
  float freq = 110.0f;    // Hz
  float t60 = 2.0f;       // seconds for the fundamental to fall 60 dB

  // A line of at least `line_samples` samples (rounded up to a power of two)
  // at the sample rate.
  StringLoop(size_t line_samples, float sample_rate);

  // The playable range: a period must fit the line with room for the
  // interpolation taps, and be at least 4 samples.
  float lowest_freq() const { return rate / (static_cast<float>(line.size()) - 8.0f); }
  float highest_freq() const { return rate / 4.0f; }

  // Zeroes the line, the loss memory and the dispersion states.
  void clear();

  // Sets freq to f limited to the playable range, then solves.
  void retune(float f);

  // Sets delay and gain from rate, freq, loss, the dispersion coefficient
  // and t60.
  void solve();

  // Damps the string so that it dies within `seconds` (at least 5 ms):
  // sets t60, then solves.
  void damp(float seconds);

  // What tick works with besides the line, taken out for a run of samples
  // in which nothing solves the loop again: where it reads the line (the
  // tap delays and their weights, fixed by `delay`), the filter settings,
  // and the small state, which in locals the line's writes cannot force
  // back to memory every sample. `keep` puts the state back.
  struct Run {
    uint32_t k;  // delay of the second tap
    Lagrange3 h;
    float loss;
    float gain;
    float last;
    tonvel_dsp::filter::Allpass1 dispersion;
  };
  Run run() const {
    const float d_total = std::max(delay, 2.0f);
    const float n = std::floor(d_total);
    return {tonvel_base::saturating_cast<uint32_t>(n), Lagrange3::at(d_total - n), loss, gain, last,
            dispersion};
  }
  void keep(const Run& r) {
    last = r.last;
    dispersion = r.dispersion;
  }

  // One sample with excitation x; returns the interpolated read of this
  // tick, taken before the loss filter.
  float tick(float x) {
    Run r = run();
    const float y = tick(x, r);
    keep(r);
    return y;
  }

  // tick within a run.
  float tick(float x, Run& r) {
    const Lagrange3& h = r.h;
    const uint32_t k = r.k;
    const float y = h.h0 * line.read(k - 1) + h.h1 * line.read(k) + h.h2 * line.read(k + 1) +
                    h.h3 * line.read(k + 2);
    float z = (1.0f - r.loss) * y + r.loss * r.last;
    r.last = y;
    if (r.dispersion.a != 0.0f) z = r.dispersion.tick(z);
    line.write(tonvel_dsp::core::flush(x + r.gain * z));
    return y;
  }
};

}  // namespace tonvel_instruments::engines::common
