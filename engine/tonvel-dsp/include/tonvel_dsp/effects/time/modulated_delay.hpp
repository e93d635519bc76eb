#pragma once
// The delay lines of the chorus and the flanger: one per channel, read at a
// modulated fractional delay with four-point Lagrange interpolation, and fed
// with the input plus feedback of the channel's previous output.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/flush.hpp"

namespace tonvel_dsp::effects::time {

// The line's value at fractional delay d = D + x (D = trunc(d), d >= 2) from
// the samples at delays D − 1 … D + 2. The delay is kept within the line so
// an out-of-range parameter can never read samples that wrapped around.
inline float read_cubic(const core::DelayLine& line, float d) {
  d = core::at_most(d, static_cast<float>(line.size()) - 3.0f);
  const float whole = std::trunc(d);
  const uint32_t k = tonvel_base::saturating_cast<uint32_t>(whole);
  const float x = d - whole;
  const float sm1 = line.read(k - 1);
  const float s0 = line.read(k);
  const float s1 = line.read(k + 1);
  const float s2 = line.read(k + 2);
  return -x * (x - 1.0f) * (x - 2.0f) / 6.0f * sm1 + (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f * s0 -
         (x + 1.0f) * x * (x - 2.0f) / 2.0f * s1 + (x + 1.0f) * x * (x - 1.0f) / 6.0f * s2;
}

// Channel 0 is left, 1 is right. Per sample and channel: read the taps, then
// write once.
class ModulatedDelay {
 public:
  // Reads stay at least this many samples behind the write.
  static constexpr float kMinDelay = 2.0f;

  // Zeroed lines long enough for `seconds` at `sample_rate` plus the
  // interpolation taps, and no previous output. Allocates: prepare only.
  void prepare(float seconds, float sample_rate) {
    const size_t n = tonvel_base::saturating_cast<size_t>(seconds * sample_rate) + 8;
    lines_ = {core::DelayLine(n), core::DelayLine(n)};
    last_ = {0.0f, 0.0f};
  }

  // Zeroes the lines and the previous outputs.
  void reset() {
    for (core::DelayLine& line : lines_) line.clear();
    last_ = {0.0f, 0.0f};
  }

  // Channel c's line at a delay of d samples, never less than kMinDelay.
  float read(size_t c, float d) const { return read_cubic(lines_[c], core::at_least(d, kMinDelay)); }

  // Writes input + feedback · (the channel's previous output) to its line,
  // flushed, and keeps `output` as the previous output.
  void write(size_t c, float input, float feedback, float output) {
    lines_[c].write(core::flush(input + feedback * last_[c]));
    last_[c] = output;
  }

 private:
  std::array<core::DelayLine, 2> lines_{core::DelayLine(16), core::DelayLine(16)};
  std::array<float, 2> last_{0.0f, 0.0f};
};

}  // namespace tonvel_dsp::effects::time
