// A lead of one or two voices with three copies each would fill three or
// six lanes of the voice-per-lane loop's vectors with one voice each, and
// tick each oscillator once per copy. Here copy k of voice j sits in lane
// k·M + j of one vector (M voices of the group), so both oscillators tick
// once per sample for all copies. The copies' stereo sums then go to a
// second vector holding voice j's left channel in lane j and its right in
// lane M + j, where one filter tick serves both channels. Each sum adds the
// copies in the order the voice-per-lane loop does, from +0, so every lane
// computes what the voice rendered alone gives.

#include "engines/synth/copy_lanes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engines/synth/control_lanes.hpp"
#include "engines/synth/step.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator_lanes.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::engines::synth {

namespace {

using tonvel_dsp::core::kLanesOf;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::Lanes16;
using tonvel_dsp::core::Lanes8;
using tonvel_dsp::core::SimdLevel;

// The per-voice vector of M voices: voice j's left channel in lane j, its
// right in lane M + j; a value both channels share sits in both. Four lanes
// hold two voices, eight (in functions built for AVX2 or wider) four.
template <size_t M>
using ChannelsOf = std::conditional_t<(M <= 2), Lanes, Lanes8>;
constexpr size_t kMaxVoices = kLanesOf<Lanes8> / 2;

// Lane c of the channels built from copy K's lanes of `left` and `right`
// (lanes of W floats): lanes [0, M) from left, [M, 2M) from right. Lanes
// past 2M are never read; they take lane 0. So do the copies past the
// voices' unison count, which are never built.
template <size_t K, size_t M, size_t W>
constexpr int copy_lane(size_t c) {
  const size_t at = c < M ? K * M + c : c < 2 * M ? W + K * M + c - M : 0;
  return at < 2 * W ? static_cast<int>(at) : 0;
}

// Copy K's products of every voice, as channels: one shuffle of vectors,
// no trip through memory.
template <size_t K, size_t M, class Channels, class V, size_t... C>
[[gnu::always_inline]] inline void copy_channels(Channels& out, const V& left, const V& right,
                                                 std::index_sequence<C...>) {
  out = __builtin_shufflevector(left, right, copy_lane<K, M, kLanesOf<V>>(C)...);
}

// The sum over the first n copies, in copy order, from +0.
template <class Channels, size_t M, class V, size_t... K>
[[gnu::always_inline]] inline void sum_copies(Channels& sum, const V& left, const V& right,
                                              size_t n, std::index_sequence<K...>) {
  constexpr auto lanes = std::make_index_sequence<kLanesOf<Channels>>{};
  sum = Channels{};
  Channels copy;
  ((K < n ? (copy_channels<K, M>(copy, left, right, lanes), (void)(sum += copy)) : (void)0), ...);
}

// Lane j and lane M + j of `lanes` set to x.
template <size_t M, class Channels>
[[gnu::always_inline]] inline void set_both(Channels& lanes, size_t j, float x) {
  lanes[j] = x;
  lanes[M + j] = x;
}

template <class V, size_t M>
struct CopyLanes {
  using Channels = ChannelsOf<M>;
  tonvel_dsp::osc::OscillatorLanesOf<V> osc1, osc2;
  V gain_left{}, gain_right{};
  tonvel_dsp::filter::SvfLanesOf<Channels> filter;
  Channels tremolo{}, gain{};
  SubLanes<Channels> sub;

  static size_t lane(size_t copy, size_t j) { return copy * M + j; }

  // What a control tick sets in voice v, into its lanes.
  void load_controls(const Voice& v, size_t j) {
    for (size_t k = 0; k < v.unison; ++k) {
      osc1.increment[lane(k, j)] = v.copies[k].osc1.increment;
      osc2.increment[lane(k, j)] = v.copies[k].osc2.increment;
      osc1.pulse_width[lane(k, j)] = v.copies[k].osc1.pulse_width;
      osc2.pulse_width[lane(k, j)] = v.copies[k].osc2.pulse_width;
    }
    for (auto [at, f] : {std::pair{j, &v.filter_left}, std::pair{M + j, &v.filter_right}}) {
      filter.k[at] = f->k;
      filter.a1[at] = f->a1;
      filter.a2[at] = f->a2;
      filter.a3[at] = f->a3;
    }
    set_both<M>(tremolo, j, v.tremolo);
    set_both<M>(sub.pitch_mod, j, v.pitch_mod);
    set_both<M>(sub.current_freq, j, v.current_freq);
  }

  void load(const Voice& v, size_t j, float voice_gain, float voice_sqrt_n) {
    osc1.shape = v.copies[0].osc1.shape;
    osc2.shape = v.copies[0].osc2.shape;
    for (size_t k = 0; k < v.unison; ++k) {
      osc1.phase[lane(k, j)] = v.copies[k].osc1.phase;
      osc2.phase[lane(k, j)] = v.copies[k].osc2.phase;
      gain_left[lane(k, j)] = v.copies[k].gain_left;
      gain_right[lane(k, j)] = v.copies[k].gain_right;
    }
    filter.ic1eq[j] = v.filter_left.ic1eq;
    filter.ic2eq[j] = v.filter_left.ic2eq;
    filter.ic1eq[M + j] = v.filter_right.ic1eq;
    filter.ic2eq[M + j] = v.filter_right.ic2eq;
    set_both<M>(sub.phase, j, v.sub_phase);
    set_both<M>(sub.sqrt_n, j, voice_sqrt_n);
    set_both<M>(gain, j, voice_gain);
    load_controls(v, j);
  }

  // What the sample loop changes, back into voice v.
  void store(Voice& v, size_t j) const {
    for (size_t k = 0; k < v.unison; ++k) {
      v.copies[k].osc1.phase = osc1.phase[lane(k, j)];
      v.copies[k].osc2.phase = osc2.phase[lane(k, j)];
    }
    v.filter_left.ic1eq = filter.ic1eq[j];
    v.filter_left.ic2eq = filter.ic2eq[j];
    v.filter_right.ic1eq = filter.ic1eq[M + j];
    v.filter_right.ic2eq = filter.ic2eq[M + j];
    v.sub_phase = sub.phase[j];
  }
};

}  // namespace

struct CopyLaneRender {
  // M voices of one layout whose copies fill at most kLanesOf<V> lanes;
  // frames > 0. The steps and control ticks go as in LaneRender.
  template <class V, size_t M>
  [[gnu::always_inline]] static void render_group(const Synth& synth, std::span<Voice* const> voices,
                                                  std::span<float* const> lefts,
                                                  std::span<float* const> rights, size_t frames) {
    constexpr size_t kStep = kControlPeriod;
    static_assert(M <= kMaxVoices);
    const size_t n = voices[0]->unison;
    const GroupSettings settings = group_settings(synth);
    const auto [drive, pre_drive, level1, level2, sub_level, noise_level, rate, type] = settings;
    std::array<Synth::Block, M> blocks;
    std::array<uint32_t, M> tick_at{};
    using Channels = ChannelsOf<M>;
    CopyLanes<V, M> lanes;
    // The voices' control ticks, a voice per lane.
    ControlLanes<Lanes> controls;
    TickedLanes<Lanes> ticked;
    for (size_t j = 0; j < M; ++j) {
      Voice& v = *voices[j];
      blocks[j] = synth.block_of(v);
      controls.load(blocks[j], v, j);
      const float sqrt_n = std::sqrt(static_cast<float>(v.unison));
      const float gain = (0.75f * v.velocity + 0.25f) * 0.22f / sqrt_n / (2.0f * drive + 1.0f);
      lanes.load(v, j, gain, sqrt_n);
      tick_at[j] = (kControlPeriod - v.counter) % kControlPeriod;
    }
    constexpr size_t kColumns = kLanesOf<Channels>;
    // Each voice's envelopes and noise in both its channels' lanes, so that
    // a row of them is a row of channels; lanes past the voices stay 0.
    StepRows<kColumns> env_rows = {}, amp_rows = {}, noise_rows = {};
    StepRows<kColumns> out_rows;
    for (size_t first = 0; first < frames; first += kStep) {
      const size_t len = std::min(kStep, frames - first);
      std::array<uint32_t, kStep> ticking{};
      run_voices_alone<M>(voices, len, noise_level > 0.0f, env_rows, amp_rows, noise_rows);
      uint32_t ticks = 0;
      float env_at[kLanesOf<Lanes>] = {};
      for (size_t j = 0; j < M; ++j) {
        if (tick_at[j] >= len) continue;
        ticking[tick_at[j]] |= uint32_t{1} << j;
        ticks |= uint32_t{1} << j;
        env_at[j] = env_rows[tick_at[j]][j];
      }
      // The step's control ticks, ahead of their samples, into the voices:
      // a tick reads nothing the lanes change. Each voice's controls go to
      // the lanes at its tick sample.
      if (ticks != 0) {
        controls.template tick<true>(synth, voices, ticks, env_at, ticked);
        for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
          const size_t j = static_cast<size_t>(__builtin_ctz(bits));
          synth.copy_increments(*voices[j], blocks[j], ticked.freq[j]);
        }
      }
      for (size_t i = 0; i < len; ++i) {
        for (uint32_t bits = ticking[i]; bits != 0; bits &= bits - 1) {
          const size_t j = static_cast<size_t>(__builtin_ctz(bits));
          lanes.load_controls(*voices[j], j);
        }
        V o1, o2;
        lanes.osc1.tick_pm(o1);
        lanes.osc2.tick_pm(o2);
        const V s = level1 * o1 + level2 * o2;
        const V to_left = lanes.gain_left * s;
        const V to_right = lanes.gain_right * s;
        Channels x;
        sum_copies<Channels, M>(x, to_left, to_right, n, std::make_index_sequence<kMaxUnison>{});
        Channels m;
        lanes.sub.step(m, settings, [&](Channels& noise) {
          std::memcpy(&noise, noise_rows[i], sizeof noise);
        });
        x += m;
        tonvel_dsp::filter::SvfLanesOutputOf<Channels> f;
        lanes.filter.tick(f, x);
        Channels y = type == 0 ? f.low : type == 1 ? f.band : f.high;
        if (drive > 0.0f) common::tanh_pade_of(y, y * pre_drive);
        Channels amp;
        std::memcpy(&amp, amp_rows[i], sizeof amp);
        const Channels out = lanes.gain * amp * lanes.tremolo * y;
        std::memcpy(out_rows[i], &out, sizeof out);
      }
      if (len == kStep) {
        // Each square of rows turned into a vector of samples per channel.
        for (size_t at = 0; at < kStep; at += kColumns) {
          Channels square[kColumns];
          std::memcpy(square, out_rows[at], sizeof square);
          tonvel_dsp::core::transpose_of(square);
          for (size_t j = 0; j < M; ++j) {
            std::memcpy(lefts[j] + first + at, &square[j], sizeof square[j]);
            std::memcpy(rights[j] + first + at, &square[M + j], sizeof square[j]);
          }
        }
      } else {
        for (size_t j = 0; j < M; ++j) {
          for (size_t i = 0; i < len; ++i) {
            lefts[j][first + i] = out_rows[i][j];
            rights[j][first + i] = out_rows[i][M + j];
          }
        }
      }
    }
    for (size_t j = 0; j < M; ++j) {
      Voice& v = *voices[j];
      lanes.store(v, j);
      v.counter = static_cast<uint32_t>((v.counter + frames) % kControlPeriod);
    }
  }

  template <size_t M>
  static void render4(const Synth& synth, std::span<Voice* const> voices,
                      std::span<float* const> lefts, std::span<float* const> rights,
                      size_t frames) {
    render_group<Lanes, M>(synth, voices, lefts, rights, frames);
  }

  template <size_t M>
  [[gnu::target("avx2")]] static void render8(const Synth& synth, std::span<Voice* const> voices,
                                              std::span<float* const> lefts,
                                              std::span<float* const> rights, size_t frames) {
    render_group<Lanes8, M>(synth, voices, lefts, rights, frames);
  }

  template <size_t M>
  [[gnu::target("avx512f")]] static void render16(const Synth& synth,
                                                  std::span<Voice* const> voices,
                                                  std::span<float* const> lefts,
                                                  std::span<float* const> rights, size_t frames) {
    render_group<Lanes16, M>(synth, voices, lefts, rights, frames);
  }
};

namespace {

// Renders voices whose copies fit one vector of the widest lanes allowed,
// in the narrowest that holds them.
void render_chunk(const Synth& synth, std::span<Voice* const> voices,
                  std::span<float* const> lefts, std::span<float* const> rights, size_t frames) {
  const size_t count = voices.size();
  const size_t copies = count * voices[0]->unison;
  if (copies <= kLanesOf<Lanes> && count <= 2) {
    if (count == 1) {
      CopyLaneRender::render4<1>(synth, voices, lefts, rights, frames);
    } else {
      CopyLaneRender::render4<2>(synth, voices, lefts, rights, frames);
    }
  } else if (copies <= kLanesOf<Lanes8>) {
    switch (count) {
      case 1: CopyLaneRender::render8<1>(synth, voices, lefts, rights, frames); break;
      case 2: CopyLaneRender::render8<2>(synth, voices, lefts, rights, frames); break;
      case 3: CopyLaneRender::render8<3>(synth, voices, lefts, rights, frames); break;
      default: CopyLaneRender::render8<4>(synth, voices, lefts, rights, frames); break;
    }
  } else {
    switch (count) {
      case 1: CopyLaneRender::render16<1>(synth, voices, lefts, rights, frames); break;
      case 2: CopyLaneRender::render16<2>(synth, voices, lefts, rights, frames); break;
      case 3: CopyLaneRender::render16<3>(synth, voices, lefts, rights, frames); break;
      default: CopyLaneRender::render16<4>(synth, voices, lefts, rights, frames); break;
    }
  }
}

}  // namespace

bool render_copies_in_lanes(const Synth& synth, std::span<Voice* const> voices,
                            std::span<float* const> lefts, std::span<float* const> rights,
                            size_t frames) {
  const size_t count = voices.size();
  const size_t n = voices[0]->unison;
  // A single copy per voice gains nothing over a voice per lane, and more
  // voices than one vector of channels holds fill the voice lanes well.
  if (n < 2 || count > kMaxVoices) return false;
  const size_t widest = synth.simd_level >= SimdLevel::Avx512 ? kLanesOf<Lanes16>
                        : synth.simd_level >= SimdLevel::Avx2 ? kLanesOf<Lanes8>
                                                               : kLanesOf<Lanes>;
  // Voices whose copies fit one vector; the group goes in chunks of them.
  // A lane per voice ticks each oscillator n times per sample for up to
  // four voices, the chunks once each: fewer chunks than copies pay.
  const size_t per_chunk = std::min(kMaxVoices, widest / n);
  if (per_chunk == 0) return false;
  const size_t chunks = (count + per_chunk - 1) / per_chunk;
  if (chunks >= n) return false;
  for (size_t first = 0; first < count; first += per_chunk) {
    const size_t size = std::min(per_chunk, count - first);
    render_chunk(synth, voices.subspan(first, size), lefts.subspan(first, size),
                 rights.subspan(first, size), frames);
  }
  return true;
}

}  // namespace tonvel_instruments::engines::synth
