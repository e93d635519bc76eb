#pragma once
// Small helpers for the effect tests: deterministic test signals, a prepared
// effect from the factory, and block-wise processing.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::testing {

// Uniform noise in [-amplitude, amplitude) from the xorshift generator
// started at `seed` itself (1 for seed 0, which xorshift never leaves).
inline std::vector<float> noise(std::size_t n, uint32_t seed, float amplitude = 1.0f) {
  std::vector<float> out(n);
  core::Noise gen{seed == 0 ? 1u : seed};
  for (float& x : out) x = amplitude * gen.bipolar();
  return out;
}

inline std::vector<float> sine(std::size_t n, double freq, double rate, float amplitude) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * freq * static_cast<double>(i) / rate));
  }
  return out;
}

// Whether two signals hold the same samples, bit for bit (NaNs included).
inline bool bit_equal(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The effect of that name, created by the factory, prepared and reset.
inline effect::EffectPtr prepared(std::string_view name, float rate = 48000.0f,
                                  uint32_t max_block = 64) {
  effect::EffectPtr fx = effect::create_effect(name);
  if (!fx) {
    ADD_FAILURE() << "no effect named " << name;
    return fx;
  }
  fx->prepare(rate, max_block);
  fx->reset();
  return fx;
}

// Processes both channels in place in blocks of `block` frames.
inline void run(effect::Effect& fx, std::vector<float>& left, std::vector<float>& right,
                std::size_t block = 64) {
  for (std::size_t i = 0; i < left.size(); i += block) {
    const std::size_t n = std::min(block, left.size() - i);
    fx.process(std::span<float>(left).subspan(i, n), std::span<float>(right).subspan(i, n));
  }
}

// Gain in dB of a signal at `freq`, from its DFT (double precision).
inline double dft_gain_db(const std::vector<float>& x, double freq, double rate) {
  std::complex<double> sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * M_PI * freq * static_cast<double>(i) / rate);
  }
  return 20.0 * std::log10(std::abs(sum));
}

// Amplitude of the component at `freq` in x[from, from + count), by
// correlation; count should span whole periods.
inline double amplitude_at(const std::vector<float>& x, std::size_t from, std::size_t count,
                           double freq, double rate) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = from; i < from + count; ++i) {
    const double w = 2.0 * M_PI * freq * static_cast<double>(i) / rate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(count);
}

}  // namespace tonvel_dsp::testing
