#pragma once
// The control tick of a lane group's voices, a voice per lane. Every 16
// samples a voice reads its LFO, follows its glide, and turns its filter
// envelope and LFO into pitch, cutoff (through the filter's tangent),
// tremolo and pulse width. The library calls (the LFO's, exp2 and tan) are
// made for each ticking voice as one voice alone makes them, and not again
// when an argument repeats the voice's last; the arithmetic between them runs
// in lanes, in the same operations per value, with the divisions of all the
// voices at once.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "engines/synth.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::synth {

// What a control tick sets, a ticking voice per lane (other lanes hold
// values nobody reads).
template <class V>
struct TickedLanes {
  V pulse_width, k, a1, a2, a3, tremolo, pitch_mod, current_freq;
  // The frequency the copies follow, before each copy's ratio.
  V freq;
};

template <class V>
class ControlLanes {
 public:
  static constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;

  // The block values of voice j's ticks.
  void load(const Synth::Block& b, size_t j) {
    fc0_[j] = b.fc0;
    k_[j] = b.k;
    tremolo_depth_[j] = b.tremolo_depth;
    pw0_[j] = b.pw0;
    dpw_[j] = b.dpw;
    env_pitch_[j] = b.env_pitch;
    lfo_pitch_[j] = b.lfo_pitch;
    env_amount_[j] = b.env_amount;
    lfo_cutoff_[j] = b.lfo_cutoff;
    lfo_step_[j] = b.lfo_step;
    copies_[j] = b.n;
  }

  // The ticks of voices[j] for each bit j of `ticks`, with the filter
  // envelope at env[j]: the voice's state moves on and takes the tick's
  // values, which also go to `out`.
  [[gnu::always_inline]] void tick(const Synth& synth, std::span<Voice* const> voices,
                                   uint32_t ticks, const float* env_at,
                                   TickedLanes<V>& out) const {
    using tonvel_dsp::core::splat;
    alignas(sizeof(V)) float lfo_at[kWidth] = {}, freq_at[kWidth] = {}, target_at[kWidth] = {},
                             glide_at[kWidth] = {}, bend_at[kWidth] = {}, rate_at[kWidth] = {};
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      Voice& v = *voices[j];
      lfo_at[j] = v.lfo.value();
      v.lfo.advance(lfo_step_[j]);
      freq_at[j] = v.current_freq;
      target_at[j] = v.target_freq;
      glide_at[j] = v.glide_coef;
      bend_at[j] = v.bend;
      rate_at[j] = v.filter_left.sample_rate;
    }
    V g, env, current, target, glide, bend, filter_rate;
    load(g, lfo_at);
    load(env, env_at);
    load(current, freq_at);
    load(target, target_at);
    load(glide, glide_at);
    load(bend, bend_at);
    load(filter_rate, rate_at);
    const V glided = target + glide * (current - target);
    current = glide > V{} ? glided : target;
    // The exponents of the pitch and the cutoff, then their powers of 2.
    const V pitch_octaves = (env_pitch_ * env + lfo_pitch_ * g) / 12.0f;
    const V cutoff_octaves = env_amount_ * env + lfo_cutoff_ * g;
    alignas(sizeof(V)) float x1[kWidth], x2[kWidth];
    store(x1, pitch_octaves);
    store(x2, cutoff_octaves);
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      Voice& v = *voices[j];
      x1[j] = call(v.pitch_exp2, x1[j], [](float x) { return std::exp2(x); });
      x2[j] = call(v.cutoff_exp2, x2[j], [](float x) { return std::exp2(x); });
    }
    V pitch_power, cutoff_power;
    load(pitch_power, x1);
    load(cutoff_power, x2);
    out.pitch_mod = pitch_power * bend;
    out.current_freq = current;
    out.freq = out.pitch_mod * current;
    // std::min(std::max(x, 20), 0.45 rate).
    V lowest, highest;
    splat(lowest, 20.0f);
    splat(highest, 0.45f * synth.rate);
    V cutoff = fc0_ * cutoff_power;
    cutoff = cutoff < lowest ? lowest : cutoff;
    cutoff = highest < cutoff ? highest : cutoff;
    out.tremolo = 1.0f - tremolo_depth_ * (g + 1.0f);
    // std::min(std::max(w, 0.05), 0.95), then Oscillator::set_pulse_width's
    // at_most(at_least(w, 0.02), 0.98).
    V bound;
    V width = pw0_ + dpw_ * g;
    splat(bound, 0.05f);
    width = width < bound ? bound : width;
    splat(bound, 0.95f);
    width = bound < width ? bound : width;
    splat(bound, 0.02f);
    width = width > bound ? width : bound;
    splat(bound, 0.98f);
    out.pulse_width = width < bound ? width : bound;
    // Svf::set: the cutoff at least 5 Hz, clamped to [5, 0.49 rate], then
    // the tangent of the warped frequency.
    splat(bound, 5.0f);
    V fc = cutoff > bound ? cutoff : bound;
    fc = fc < bound ? bound : fc;
    const V nyquist_bound = 0.49f * filter_rate;
    fc = nyquist_bound < fc ? nyquist_bound : fc;
    alignas(sizeof(V)) float x3[kWidth];
    store(x3, tonvel_base::f32::kPi * fc / filter_rate);
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      x3[j] = call(voices[j]->filter_tan, x3[j], [](float x) { return std::tan(x); });
    }
    V tan_g;
    load(tan_g, x3);
    out.k = k_;
    out.a1 = 1.0f / (1.0f + tan_g * (tan_g + k_));
    out.a2 = tan_g * out.a1;
    out.a3 = tan_g * out.a2;
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      Voice& v = *voices[j];
      v.current_freq = current[j];
      v.pitch_mod = out.pitch_mod[j];
      v.cutoff = cutoff[j];
      v.tremolo = out.tremolo[j];
      for (size_t c = 0; c < copies_[j]; ++c) {
        v.copies[c].osc1.pulse_width = out.pulse_width[j];
        v.copies[c].osc2.pulse_width = out.pulse_width[j];
      }
      for (tonvel_dsp::filter::Svf* f : {&v.filter_left, &v.filter_right}) {
        f->g = x3[j];
        f->k = k_[j];
        f->a1 = out.a1[j];
        f->a2 = out.a2[j];
        f->a3 = out.a3[j];
      }
    }
  }

 private:
  V fc0_{}, k_{}, tremolo_depth_{}, pw0_{}, dpw_{}, env_pitch_{}, lfo_pitch_{}, env_amount_{},
      lfo_cutoff_{};
  float lfo_step_[kWidth] = {};
  size_t copies_[kWidth] = {};

  [[gnu::always_inline]] static void load(V& v, const float* p) { std::memcpy(&v, p, sizeof v); }
  [[gnu::always_inline]] static void store(float* p, const V& v) { std::memcpy(p, &v, sizeof v); }

  // f(x), from `last` when its argument was x (bit for bit).
  template <class F>
  static float call(LastCall& last, float x, F f) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    if (bits != last.arg_bits) last = {bits, f(x)};
    return last.value;
  }
};

}  // namespace tonvel_instruments::engines::synth
