#include "tonvel_dsp/core/lfo.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::core {

namespace {
// 2π as the single-precision constant the per-sample code uses.
using tonvel_base::f32::kTwoPi;
}  // namespace

Lfo::Lfo() { seed(kSeeds[0]); }

std::uint32_t Lfo::xorshift32(std::uint32_t s) { return core::xorshift32(s); }

float Lfo::held_from(std::uint32_t state) { return 2.0f * unit_of(state) - 1.0f; }

void Lfo::seed(std::uint32_t state) {
  state_ = state;
  held_ = held_from(state);
}

float Lfo::value() const {
  const float p = phase_;
  switch (shape_) {
    case LfoShape::Sine:
      return std::sin(kTwoPi * p);
    case LfoShape::Triangle: {
      // Shifted a quarter cycle so the triangle is in phase with the sine:
      // 0 at p = 0, +1 at 0.25, 0 at 0.5, −1 at 0.75.
      float t = p - 0.25f;
      t -= std::trunc(t);
      if (t < 0.0f) t += 1.0f;
      return 1.0f - 4.0f * std::fmin(std::fabs(std::fmin(t, 1.0f - t)), 0.5f);
    }
    case LfoShape::RisingSaw:
      return 2.0f * p - 1.0f;
    case LfoShape::FallingSaw:
      return 1.0f - 2.0f * p;
    case LfoShape::Square:
      return p < 0.5f ? 1.0f : -1.0f;
    case LfoShape::SampleHold:
      break;
  }
  return held_;
}

void Lfo::advance(float cycles) {
  phase_ += cycles;
  if (phase_ >= 1.0f) {
    phase_ -= std::floor(phase_);
    state_ = xorshift32(state_);
    held_ = held_from(state_);
  }
}

void Lfo::next_block(float* out, std::size_t count, std::size_t stride) {
  if (shape_ == LfoShape::Sine) {
    for (std::size_t i = 0; i < count; ++i) {
      out[i * stride] = std::sin(kTwoPi * phase_);
      advance(increment_);
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) out[i * stride] = next();
}

void Lfo::next_blocks(std::span<Lfo> lfos, float* out, std::size_t count) {
  const bool sines = std::all_of(lfos.begin(), lfos.end(),
                                 [](const Lfo& lfo) { return lfo.shape_ == LfoShape::Sine; });
  if (lfos.size() != kLaneCount || !sines) {
    for (std::size_t k = 0; k < lfos.size(); ++k) lfos[k].next_block(out + k, count, lfos.size());
    return;
  }
  // One lane per Lfo: each lane's phase moves as advance moves it, and a
  // wrap in any lane is finished lane by lane. Then the sines of every
  // value, in a loop of calls alone.
  Lanes phase, increment;
  std::array<std::uint32_t, kLaneCount> state;
  for (std::size_t k = 0; k < kLaneCount; ++k) {
    phase[k] = lfos[k].phase_;
    increment[k] = lfos[k].increment_;
    state[k] = lfos[k].state_;
  }
  std::array<bool, kLaneCount> wrapped{};
  const Lanes one = all_lanes(1.0f);
  const Lanes two_pi = all_lanes(kTwoPi);
  for (std::size_t i = 0; i < count; ++i) {
    store_lanes(out + kLaneCount * i, two_pi * phase);
    phase += increment;
    if (any_lane(phase >= one)) {
      for (std::size_t k = 0; k < kLaneCount; ++k) {
        if (phase[k] >= 1.0f) {
          phase[k] -= std::floor(phase[k]);
          state[k] = xorshift32(state[k]);
          wrapped[k] = true;
        }
      }
    }
  }
  for (std::size_t k = 0; k < kLaneCount; ++k) {
    lfos[k].phase_ = phase[k];
    lfos[k].state_ = state[k];
    if (wrapped[k]) lfos[k].held_ = held_from(state[k]);
  }
  for (std::size_t j = 0; j < kLaneCount * count; ++j) out[j] = std::sin(out[j]);
}

void Lfo::set_rate(float rate_hz) { set_increment(std::fmax(rate_hz, 0.0f) / sample_rate_); }

void Lfo::set_increment(float cycles_per_sample) {
  increment_ = std::isfinite(cycles_per_sample) ? cycles_per_sample : 0.0f;
}

void Lfo::set_phase(float cycles) {
  if (!std::isfinite(cycles)) {
    phase_ = 0.0f;
    return;
  }
  float p = cycles - std::trunc(cycles);
  if (p < 0.0f) p += 1.0f;
  // A tiny negative value plus 1 rounds to exactly 1, which is outside the
  // cycle: that is the start of the next cycle.
  phase_ = p < 1.0f ? p : 0.0f;
}

void prepare_lfos(std::span<Lfo> lfos, float sample_rate) {
  assert(lfos.size() <= Lfo::kSeeds.size() && "one seed per Lfo");
  for (size_t k = 0; k < lfos.size(); ++k) {
    lfos[k].set_sample_rate(sample_rate);
    lfos[k].seed(Lfo::kSeeds[k]);
  }
}

void start_stereo_lfos(std::span<Lfo, 2> lfos, LfoShape shape, float rate_hz,
                       float stereo_phase) {
  for (Lfo& lfo : lfos) {
    lfo.set_shape(shape);
    lfo.set_rate(rate_hz);
  }
  lfos[0].set_phase(0.0f);
  lfos[1].set_phase(stereo_phase / 360.0f);
}

}  // namespace tonvel_dsp::core
