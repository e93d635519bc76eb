/*
 * Measures an amplitude envelope. peak_envelope first reduces the samples to one peak per block,
 * with dt = block/rate seconds per step. From that sequence the code reads the peak and its time,
 * the 10–90 % attack, a sustain level, the decay time to near sustain, and a release time after
 * release_start. It returns nothing when the envelope is empty or the peak before the release is
 * silent.
 */
#include "tonvel_dsp/analysis/measure/envelope_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/analysis/measure/peak_envelope.hpp"

namespace tonvel_dsp::analysis::measure {

std::optional<EnvelopeMeasure> measure_envelope(std::span<const float> samples, size_t block,
                                                float rate, float release_start) {
  block = std::max<size_t>(block, 1);
  const std::vector<float> env = peak_envelope(samples, block);
  if (env.empty()) return std::nullopt;
  const float dt = static_cast<float>(block) / rate;
  const size_t len = env.size();
  // r is the release start in blocks, clamped to len; for example, block 64 at 48000 Hz gives dt ≈
  // 1.333 ms, so a release_start of 0.1 s gives r = 75.
  const size_t r = std::min<size_t>(
      len, tonvel_base::saturating_cast<uint64_t>(std::trunc(release_start / dt)));

  // Peak before the release.
  const size_t search = std::min(len, std::max<size_t>(r, 1));
  size_t h = 0;
  float p = env[0];
  for (size_t i = 1; i < search; ++i) {
    if (env[i] > p) p = env[i], h = i;
  }
  if (p <= 1e-9f) return std::nullopt;

  // The 10% to 90% rise.
  size_t j = h, k = h;
  for (size_t i = 0; i <= h; ++i) {
    if (env[i] >= 0.9f * p) {
      j = i;
      break;
    }
  }
  for (size_t i = 0; i <= h; ++i) {
    if (env[i] >= 0.1f * p) {
      k = i;
      break;
    }
  }
  const float attack = dt * static_cast<float>(j > k ? j - k : 0);

  // Sustain: the median of the last quarter of the held segment.
  const size_t u = std::min(len, std::max(r, h + 1));
  const size_t c = u - h;
  const size_t q = c > 7 ? c / 4 : 1;
  std::vector<float> tail(env.begin() + static_cast<std::ptrdiff_t>(u - q),
                          env.begin() + static_cast<std::ptrdiff_t>(u));
  std::sort(tail.begin(), tail.end());
  const float sustain = tail[q / 2];

  // l counts blocks from the peak until the envelope falls within 10 % of the peak-to-sustain gap,
  // and stays c if it never does.
  size_t l = c;
  for (size_t i = 0; i < c; ++i) {
    if (env[h + i] <= sustain + 0.1f * (p - sustain)) {
      l = i;
      break;
    }
  }

  std::optional<float> release;
  // The release is the first block from r at or below 0.001·sustain (−60 dB). It stays empty when
  // r reaches len or when neither threshold is met.
  if (r < len) {
    for (size_t m = 0; r + m < len; ++m) {
      if (env[r + m] <= 0.001f * sustain) {
        release = dt * static_cast<float>(m);
        break;
      }
    }
    if (!release) {
      // Extrapolate the 20 dB fall to 60 dB.
      for (size_t m = 0; r + m < len; ++m) {
        if (env[r + m] <= 0.1f * sustain) {
          release = 3.0f * dt * static_cast<float>(m);
          break;
        }
      }
    }
  }

  return EnvelopeMeasure{p, dt * static_cast<float>(h), attack, sustain,
                         dt * static_cast<float>(l), release};
}

}  // namespace tonvel_dsp::analysis::measure
