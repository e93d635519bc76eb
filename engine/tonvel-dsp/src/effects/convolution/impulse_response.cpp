// Synthesis of the convolution reverb's impulse responses.

#include "tonvel_dsp/effects/convolution/impulse_response.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_dsp::effects::convolution {

namespace {

using tonvel_base::saturating_cast;

using tonvel_base::f32::kTwoPi;

struct Space {
  uint32_t reflections;  // early reflections
  float rt60;            // base reverberation time, s
  float first;           // first reflection, s
  float spread;          // span of the early reflections, s
  float high_factor;     // scales the time of the band above 4000 Hz
  float low_factor;      // scales the time of the band below 400 Hz
};

// room, chamber, hall, plate, cathedral.
constexpr Space kSpaces[kSpaceCount] = {
    {10, 0.5f, 0.002f, 0.02f, 0.55f, 1.1f},   {12, 1.0f, 0.006f, 0.035f, 0.6f, 1.15f},
    {14, 2.2f, 0.018f, 0.07f, 0.45f, 1.25f},  {0, 1.8f, 0.0f, 0.0f, 0.8f, 0.9f},
    {16, 4.5f, 0.035f, 0.11f, 0.35f, 1.35f},
};

float clamp_float(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }

}  // namespace

std::vector<float> synth_ir(uint32_t space, uint64_t seed, uint32_t max_length, float decay,
                            float brightness, float sample_rate) {
  const Space& s = kSpaces[std::min(space, kSpaceCount - 1)];
  const float fs = sample_rate;
  const float t60 = clamp_float(decay, 0.1f, 4.0f) * s.rt60;
  const uint32_t length = std::clamp<uint32_t>(
      saturating_cast<uint32_t>(fs * (s.first + s.spread + 1.2f * t60)), 64,
      std::max<uint32_t>(max_length, 64));
  std::vector<float> ir(length, 0.0f);
  core::Noise noise;
  noise.seed(seed);

  // Early reflections, denser towards the end of the spread, alternating
  // randomly in sign and getting weaker.
  if (s.reflections > 0) {
    const float n = static_cast<float>(s.reflections);
    for (uint32_t j = 0; j < s.reflections; ++j) {
      const float r = noise.unit();
      const float jf = static_cast<float>(j);
      const uint32_t p =
          saturating_cast<uint32_t>(fs * (s.first + s.spread * std::pow((r + jf) / n, 1.3f)));
      if (p >= length) continue;
      const float amplitude = 0.8f * (1.0f - 0.6f * jf / n);
      ir[p] += noise.unit() < 0.5f ? -amplitude : amplitude;
    }
  }

  // Diffuse tail: noise split by two one-pole low-passes into three bands,
  // each falling by 60 dB in its own time, faded in over 4 ms.
  const uint32_t start = std::min(saturating_cast<uint32_t>(fs * (s.first + 0.5f * s.spread)), length);
  const float t_low = t60 * s.low_factor;
  const float t_mid = t60;
  const float t_high = t60 * clamp_float((clamp_float(brightness, 0.0f, 1.0f) + 0.5f) * s.high_factor,
                                         0.1f, 1.2f);
  const float c400 = std::exp(-kTwoPi * 400.0f / fs);
  const float c4000 = std::exp(-kTwoPi * 4000.0f / fs);
  const float fade_in = std::fmax(0.004f * fs, 1.0f);
  float low = 0.0f;
  float low_mid = 0.0f;
  for (uint32_t k = 0; start + k < length; ++k) {
    const float a = noise.bipolar();
    const float b = noise.bipolar();
    const float c = noise.bipolar();
    const float v = 0.577f * (b + a + c);
    low = v + c400 * (low - v);
    low_mid = v + c4000 * (low_mid - v);
    const float kf = static_cast<float>(k);
    const auto envelope = [&](float t) { return std::exp(-6.9078f * kf / fs / t); };
    ir[start + k] += std::fmin(kf / fade_in, 1.0f) * 0.25f *
                     (envelope(t_low) * 2.0f * low + envelope(t_mid) * (low_mid - low) +
                      envelope(t_high) * (v - low_mid));
  }

  // Linear fade over the last 5 %; the very last sample becomes 0.
  const uint32_t fade_out = std::max<uint32_t>(length / 20, 1);
  for (uint32_t i = 0; i < fade_out; ++i)
    ir[length - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade_out);

  // Unit energy. The sum runs in double: over hundreds of thousands of
  // samples a float sum would drift.
  double energy = 0.0;
  for (float x : ir) energy += static_cast<double>(x) * static_cast<double>(x);
  if (energy > 0.0) {
    const auto gain = static_cast<float>(1.0 / std::sqrt(energy));
    for (float& x : ir) x *= gain;
  }
  return ir;
}

}  // namespace tonvel_dsp::effects::convolution
