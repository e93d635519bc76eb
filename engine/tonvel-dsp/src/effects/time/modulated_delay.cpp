// The modulated delay lines of the chorus and the flanger.

#include "tonvel_dsp/effects/time/modulated_delay.hpp"

#include <algorithm>
#include <cstring>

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
                                   size_t count, core::SimdLevel level) {
  if (level != core::SimdLevel::Baseline) {
    process_pairs_avx2(delays, feedback, left, right, count);
    return;
  }
  float last_left = last_[0];
  float last_right = last_[1];
  for (size_t i = 0; i < count; ++i) {
    finish_frame(read_pairs(core::load_lanes(delays + 4 * i)), feedback, left[i], right[i],
                 last_left, last_right);
  }
  last_ = {last_left, last_right};
}

// Two frames go together when every read of the pair is at least three
// samples behind its frame's write: the taps of the second frame then reach
// no nearer than the sample before the first frame's write, so reading them
// before that write gives what reading them after it gives. Lanes 0–3 are
// the first frame's reads, 4–7 the second's; the writes stay in frame order.
void ModulatedDelay::process_pairs_avx2(const float* delays, float feedback, float* left,
                                        float* right, size_t count) {
  using core::Lanes8;
  using Mask8 = core::MaskOf<Lanes8>;
  Lanes8 lo, hi, three_whole;
  core::splat(lo, kMinDelay);
  const float hi_left = lines_[0].length() - 3.0f;
  const float hi_right = lines_[1].length() - 3.0f;
  hi = Lanes8{hi_left, hi_left, hi_right, hi_right, hi_left, hi_left, hi_right, hi_right};
  core::splat(three_whole, 3.0f);
  float last_left = last_[0];
  float last_right = last_[1];
  for (size_t i = 0; i < count;) {
    if (i + 2 <= count) {
      Lanes8 d;
      std::memcpy(&d, delays + 4 * i, sizeof d);
      d = d > lo ? d : lo;
      d = d < hi ? d : hi;
      // Clamped as read_pairs clamps, so truncating through the integers is
      // std::trunc.
      const Mask8 k = __builtin_convertvector(d, Mask8);
      const Lanes8 whole = __builtin_convertvector(k, Lanes8);
      if (!core::any_lane_of(whole < three_whole)) {
        const Line& l0 = lines_[0];
        const Line& l1 = lines_[1];
        const uint32_t w0 = l0.write_index;
        const uint32_t w1 = l1.write_index;
        // Each read's first tap, (write − k − 2) masked, the second frame's
        // write one further on, for the eight reads at once.
        using Index8 = uint32_t __attribute__((vector_size(32)));
        const Index8 firsts = Index8{w0, w0, w1, w1, w0 + 1, w0 + 1, w1 + 1, w1 + 1} - 2u -
                              __builtin_convertvector(k, Index8);
        const Index8 at = firsts & Index8{l0.mask, l0.mask, l1.mask, l1.mask,
                                          l0.mask, l0.mask, l1.mask, l1.mask};
        // The taps of lane q and of lane 4 + q side by side in taps[q].
        const float* rows[8] = {
            l0.samples.data() + at[0], l0.samples.data() + at[1], l1.samples.data() + at[2],
            l1.samples.data() + at[3], l0.samples.data() + at[4], l0.samples.data() + at[5],
            l1.samples.data() + at[6], l1.samples.data() + at[7],
        };
        Lanes8 taps[4];
        for (size_t q = 0; q < 4; ++q) {
          // Joined in registers: two halves stored and read back as one
          // vector would stall the load behind the stores.
          taps[q] = __builtin_shufflevector(core::load_lanes(rows[q]), core::load_lanes(rows[4 + q]),
                                            0, 1, 2, 3, 4, 5, 6, 7);
        }
        // Row j now holds the taps at delay k + 2 − j of the eight reads.
        analysis::fft::passes::transpose_blocks(taps);
        const Lanes8 x = d - whole;
        Lanes8 r;
        lagrange4_of(r, x, taps[3], taps[2], taps[1], taps[0]);
        // Both frames' outputs and writes as finish_frame gives them, in four
        // lanes (left and right of the first frame, then of the second):
        // the mean of each pair of reads, and the writes, whose previous
        // outputs for the second frame are the first frame's.
        const Lanes8 swapped = __builtin_shufflevector(r, r, 1, 0, 3, 2, 5, 4, 7, 6);
        const Lanes8 sums = r + swapped;
        const Lanes y = __builtin_shufflevector(sums, sums, 0, 2, 4, 6) * 0.5f;
        const Lanes in = {left[i], right[i], left[i + 1], right[i + 1]};
        const Lanes last = {last_left, last_right, y[0], y[1]};
        const Lanes written = core::flush_lanes(in + feedback * last);
        lines_[0].write(written[0]);
        lines_[1].write(written[1]);
        lines_[0].write(written[2]);
        lines_[1].write(written[3]);
        left[i] = y[0];
        right[i] = y[1];
        left[i + 1] = y[2];
        right[i + 1] = y[3];
        last_left = y[2];
        last_right = y[3];
        i += 2;
        continue;
      }
    }
    finish_frame(read_pairs(core::load_lanes(delays + 4 * i)), feedback, left[i], right[i],
                 last_left, last_right);
    ++i;
  }
  last_ = {last_left, last_right};
}

}  // namespace tonvel_dsp::effects::time
