#pragma once
// The control tick of a lane group's voices, a voice per lane. Every 16
// samples a voice reads its LFO, follows its glide, and turns its filter
// envelope and LFO into pitch, cutoff (through the filter's tangent),
// tremolo and pulse width. The library calls (the LFO's, exp2 and tan) are
// made for each ticking voice as one voice alone makes them, and not again
// when an argument repeats the voice's last; the arithmetic between them runs
// in lanes, in the same operations per value, with the divisions of all the
// voices at once.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "engines/synth.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::synth {

// What a control tick sets, a ticking voice per lane (other lanes hold
// values nobody reads).
template <class V>
struct TickedLanes {
  V pulse_width{}, k{}, a1{}, a2{}, a3{}, tremolo{}, pitch_mod{}, current_freq{}, cutoff{};
  V tan_g{};  // the filters' g
  // The frequency the copies follow, before each copy's ratio.
  V freq{};
};

template <class V>
class ControlLanes {
 public:
  static constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;

  // The block values of voice j's ticks, and what they read of v (which
  // nothing but a tick changes during a render).
  void load(const Synth::Block& b, const Voice& v, size_t j) {
    current_[j] = v.current_freq;
    target_[j] = v.target_freq;
    glide_[j] = v.glide_coef;
    bend_[j] = v.bend;
    filter_rate_[j] = v.filter_left.sample_rate;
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
  // envelope at env[j]: the voices' LFOs move on, and the tick's values go
  // to `out`, and into the voices at once (kIntoVoices) or by store.
  template <bool kIntoVoices>
  [[gnu::always_inline]] void tick(const Synth& synth, std::span<Voice* const> voices,
                                   uint32_t ticks, const float* env_at, TickedLanes<V>& out) {
    using tonvel_dsp::core::splat;
    alignas(sizeof(V)) float lfo_at[kWidth] = {};
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      Voice& v = *voices[j];
      lfo_at[j] = v.lfo.value();
      v.lfo.advance(lfo_step_[j]);
    }
    V g, env;
    from_row(g, lfo_at);
    from_row(env, env_at);
    const V glided = target_ + glide_ * (current_ - target_);
    const V current = glide_ > V{} ? glided : target_;
    // The exponents of the pitch and the cutoff, then their powers of 2.
    const V pitch_octaves = (env_pitch_ * env + lfo_pitch_ * g) / 12.0f;
    const V cutoff_octaves = env_amount_ * env + lfo_cutoff_ * g;
    alignas(sizeof(V)) float x1[kWidth], x2[kWidth];
    to_row(x1, pitch_octaves);
    to_row(x2, cutoff_octaves);
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      Voice& v = *voices[j];
      x1[j] = v.pitch_exp2(x1[j], [](float x) { return std::exp2(x); });
      x2[j] = v.cutoff_exp2(x2[j], [](float x) { return std::exp2(x); });
    }
    V pitch_power, cutoff_power;
    from_row(pitch_power, x1);
    from_row(cutoff_power, x2);
    out.pitch_mod = pitch_power * bend_;
    out.current_freq = current;
    out.freq = out.pitch_mod * current;
    // std::min(std::max(x, 20), 0.45 rate).
    V lowest, highest;
    splat(lowest, 20.0f);
    splat(highest, 0.45f * synth.rate);
    V cutoff = fc0_ * cutoff_power;
    cutoff = cutoff < lowest ? lowest : cutoff;
    cutoff = highest < cutoff ? highest : cutoff;
    out.cutoff = cutoff;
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
    const V nyquist_bound = 0.49f * filter_rate_;
    fc = nyquist_bound < fc ? nyquist_bound : fc;
    alignas(sizeof(V)) float x3[kWidth];
    to_row(x3, tonvel_base::f32::kPi * fc / filter_rate_);
    for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
      const size_t j = static_cast<size_t>(__builtin_ctz(bits));
      x3[j] = voices[j]->filter_tan(x3[j], [](float x) { return std::tan(x); });
    }
    from_row(out.tan_g, x3);
    out.k = k_;
    out.a1 = 1.0f / (1.0f + out.tan_g * (out.tan_g + k_));
    out.a2 = out.tan_g * out.a1;
    out.a3 = out.tan_g * out.a2;
    if constexpr (kIntoVoices) {
      for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
        const size_t j = static_cast<size_t>(__builtin_ctz(bits));
        put(*voices[j], out, current, j);
      }
    }
    // The latest ticks' values, for the next ticks and for store.
    using M = tonvel_dsp::core::MaskOf<V>;
    M lane_bits;
    for (size_t j = 0; j < kWidth; ++j) lane_bits[j] = static_cast<int32_t>(uint32_t{1} << j);
    const M m = ((M{} + static_cast<int32_t>(ticks)) & lane_bits) != M{};
    tonvel_dsp::core::take_where(current_, current, m);
    if constexpr (!kIntoVoices) {
      using tonvel_dsp::core::take_where;
      for (auto [to, from] : {std::pair{&latest_.pulse_width, &out.pulse_width},
                              std::pair{&latest_.k, &out.k}, std::pair{&latest_.a1, &out.a1},
                              std::pair{&latest_.a2, &out.a2}, std::pair{&latest_.a3, &out.a3},
                              std::pair{&latest_.tremolo, &out.tremolo},
                              std::pair{&latest_.pitch_mod, &out.pitch_mod},
                              std::pair{&latest_.cutoff, &out.cutoff},
                              std::pair{&latest_.tan_g, &out.tan_g}}) {
        take_where(*to, *from, m);
      }
      ticked_ |= ticks;
    }
  }

  // The latest tick's values of voice j (ticked with kIntoVoices false),
  // into v, if it ticked.
  void store(Voice& v, size_t j) const {
    if ((ticked_ >> j & 1u) != 0) put(v, latest_, current_, j);
  }

 private:
  V fc0_{}, k_{}, tremolo_depth_{}, pw0_{}, dpw_{}, env_pitch_{}, lfo_pitch_{}, env_amount_{},
      lfo_cutoff_{};
  V current_{}, target_{}, glide_{}, bend_{}, filter_rate_{};
  float lfo_step_[kWidth] = {};
  size_t copies_[kWidth] = {};
  TickedLanes<V> latest_;
  uint32_t ticked_ = 0;  // a bit per voice that ticked

  // What a tick sets in voice v, from lane j of `t` and `current`.
  void put(Voice& v, const TickedLanes<V>& t, const V& current, size_t j) const {
    v.current_freq = current[j];
    v.pitch_mod = t.pitch_mod[j];
    v.cutoff = t.cutoff[j];
    v.tremolo = t.tremolo[j];
    for (size_t c = 0; c < copies_[j]; ++c) {
      v.copies[c].osc1.pulse_width = t.pulse_width[j];
      v.copies[c].osc2.pulse_width = t.pulse_width[j];
    }
    for (tonvel_dsp::filter::Svf* f : {&v.filter_left, &v.filter_right}) {
      f->g = t.tan_g[j];
      f->k = t.k[j];
      f->a1 = t.a1[j];
      f->a2 = t.a2[j];
      f->a3 = t.a3[j];
    }
  }

  [[gnu::always_inline]] static void from_row(V& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
  }
  [[gnu::always_inline]] static void to_row(float* p, const V& v) { std::memcpy(p, &v, sizeof v); }
};

}  // namespace tonvel_instruments::engines::synth
