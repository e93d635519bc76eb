#pragma once
// The delay lines of the chorus and the flanger: one per channel, read at a
// modulated fractional delay with four-point Lagrange interpolation, and fed
// with the input plus feedback of the channel's previous output.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"

namespace tonvel_dsp::effects::time {

// The four-point Lagrange interpolation at x in [0, 1) between the taps at
// delays D − 1, D, D + 1 and D + 2 (sm1, s0, s1, s2) of a fractional delay
// D + x. One expression for a float and for Lanes, so that a read of four
// voices at once computes each of them exactly as a single read does.
// Vectors wider than an SSE register go by reference (lanes.hpp), hence
// the form that stores its result.
template <class T>
[[gnu::always_inline]] inline void lagrange4_of(T& out, const T& x, const T& sm1, const T& s0,
                                                const T& s1, const T& s2) {
  out = -x * (x - 1.0f) * (x - 2.0f) / 6.0f * sm1 + (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f * s0 -
        (x + 1.0f) * x * (x - 2.0f) / 2.0f * s1 + (x + 1.0f) * x * (x - 1.0f) / 6.0f * s2;
}
template <class T>
inline T lagrange4(T x, T sm1, T s0, T s1, T s2) {
  T out;
  lagrange4_of(out, x, sm1, s0, s1, s2);
  return out;
}

// Channel 0 is left, 1 is right. Per sample and channel: read the taps, then
// write once.
class ModulatedDelay {
 public:
  // Reads stay at least this many samples behind the write.
  static constexpr float kMinDelay = 2.0f;

  // Zeroed lines long enough for `seconds` at `sample_rate` plus the
  // interpolation taps, and no previous output. Allocates: prepare only.
  void prepare(float seconds, float sample_rate);

  // Zeroes the lines and the previous outputs.
  void reset();

  // Channel c's line at a delay of d samples, never less than kMinDelay and
  // never beyond the line, so an out-of-range parameter can never read
  // samples that wrapped around.
  float read(size_t c, float d) const;

  // Runs `count` frames of two voices per channel: frame i reads at the
  // four delays delays[4i … 4i + 3] (two on the left line, then two on the
  // right), each exactly as read does, outputs the mean
  // (a + b) · 0.5 of each channel's pair in place of its input and writes
  // as write does with that output. Every instruction-set level gives the
  // same floats.
  void process_pairs(const float* delays, float feedback, float* left, float* right,
                     size_t count, core::SimdLevel level);

  // Writes input + feedback · (the channel's previous output) to its line,
  // flushed, and keeps `output` as the previous output.
  void write(size_t c, float input, float feedback, float output) {
    lines_[c].write(core::flush(input + feedback * last_[c]));
    last_[c] = output;
  }

 private:
  // A ring of a power-of-two length whose first kGuard samples are repeated
  // after its end, so that the four taps of any read lie side by side.
  struct Line {
    static constexpr uint32_t kGuard = 4;
    std::vector<float> samples = std::vector<float>(16 + kGuard, 0.0f);
    uint32_t mask = 15;
    uint32_t write_index = 0;

    float length() const { return static_cast<float>(mask + 1); }
    void write(float x) {
      samples[write_index] = x;
      if (write_index < kGuard) samples[write_index + mask + 1] = x;
      write_index = (write_index + 1) & mask;
    }
    // The taps at delays k + 2, k + 1, k, k − 1, in that order.
    const float* taps(uint32_t k) const { return samples.data() + ((write_index - k - 2) & mask); }
  };

  // Four reads at once: lanes 0 and 1 from the left line, lanes 2 and 3
  // from the right, each exactly as read(c, d[lane]).
  core::Lanes read_pairs(core::Lanes d) const;
  // One frame of process_pairs after its four reads r: each channel's output
  // is the mean of its pair, and its line takes the input fed back from the
  // previous output (kept by the caller in locals, which the lines' stores
  // could otherwise alias).
  [[gnu::always_inline]] void finish_frame(core::Lanes r, float feedback, float& left,
                                           float& right, float& last_left, float& last_right) {
    const float yl = (r[0] + r[1]) * 0.5f;
    const float yr = (r[2] + r[3]) * 0.5f;
    lines_[0].write(core::flush(left + feedback * last_left));
    lines_[1].write(core::flush(right + feedback * last_right));
    last_left = yl;
    last_right = yr;
    left = yl;
    right = yr;
  }
  // process_pairs built for AVX2: two frames' reads in one vector wherever
  // the second frame reads nothing the first one writes.
  [[gnu::target("avx2")]] void process_pairs_avx2(const float* delays, float feedback, float* left,
                                                  float* right, size_t count);

  std::array<Line, 2> lines_{};
  std::array<float, 2> last_{0.0f, 0.0f};
};

}  // namespace tonvel_dsp::effects::time
