// The synthesizer's sample loop over several voices at once, one voice per
// SIMD lane: four lanes (SSE), eight (AVX2) or sixteen (AVX-512), chosen at
// run time by how many voices of one layout sound and what the processor
// has. Every lane does the operations of a voice rendered alone, so the
// width changes the speed, never the output.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engines/common/sin_turns.hpp"
#include "engines/synth/control_lanes.hpp"
#include "engines/synth/copy_lanes.hpp"
#include "engines/synth/step.hpp"
#include "engines/synth.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/env/adsr.hpp"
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

// Voices whose copies tick alike can share lanes: the same number of
// copies, each oscillator of one shape.
bool same_layout(const Voice& a, const Voice& b) {
  return a.unison == b.unison && a.copies[0].osc1.shape == b.copies[0].osc1.shape &&
         a.copies[0].osc2.shape == b.copies[0].osc2.shape;
}

// What the sample loop needs of a group of voices of one layout, one voice
// per lane; lanes past the group hold zeros and are never read back.
template <class V>
struct VoiceLanes {
  std::array<tonvel_dsp::osc::OscillatorLanesOf<V>, kMaxUnison> osc1, osc2;
  std::array<V, kMaxUnison> gain_left{}, gain_right{};
  tonvel_dsp::filter::SvfLanesOf<V> filter_left, filter_right;
  V tremolo{}, gain{};
  SubLanes<V> sub;

  // What a control tick sets in voice v, into lane j.
  void load_controls(const Voice& v, size_t j) {
    for (size_t k = 0; k < v.unison; ++k) {
      osc1[k].increment[j] = v.copies[k].osc1.increment;
      osc2[k].increment[j] = v.copies[k].osc2.increment;

      osc1[k].pulse_width[j] = v.copies[k].osc1.pulse_width;
      osc2[k].pulse_width[j] = v.copies[k].osc2.pulse_width;
    }
    for (auto [lanes, f] : {std::pair{&filter_left, &v.filter_left},
                            std::pair{&filter_right, &v.filter_right}}) {
      lanes->k[j] = f->k;
      lanes->a1[j] = f->a1;
      lanes->a2[j] = f->a2;
      lanes->a3[j] = f->a3;
    }
    tremolo[j] = v.tremolo;
    sub.pitch_mod[j] = v.pitch_mod;
    sub.current_freq[j] = v.current_freq;
  }

  // The controls of the ticks `ticked` (and the copies' increments inc1
  // and inc2) in the lanes where m holds. The pulse widths matter only to
  // pulse oscillators, the pitch to the sub oscillator.
  [[gnu::always_inline]] void take_controls(const TickedLanes<V>& ticked,
                                            const std::array<V, kMaxUnison>& inc1,
                                            const std::array<V, kMaxUnison>& inc2,
                                            const tonvel_dsp::core::MaskOf<V>& m, size_t n,
                                            bool pulse, bool with_sub) {
    using tonvel_dsp::core::take_where;
    for (size_t k = 0; k < n; ++k) {
      take_where(osc1[k].increment, inc1[k], m);
      take_where(osc2[k].increment, inc2[k], m);
      if (pulse) {
        take_where(osc1[k].pulse_width, ticked.pulse_width, m);
        take_where(osc2[k].pulse_width, ticked.pulse_width, m);
      }
    }
    // Both channels' filters share the cutoff.
    for (auto* to : {&filter_left, &filter_right}) {
      take_where(to->k, ticked.k, m);
      take_where(to->a1, ticked.a1, m);
      take_where(to->a2, ticked.a2, m);
      take_where(to->a3, ticked.a3, m);
    }
    take_where(tremolo, ticked.tremolo, m);
    if (with_sub) {
      take_where(sub.pitch_mod, ticked.pitch_mod, m);
      take_where(sub.current_freq, ticked.current_freq, m);
    }
  }

  void load(const Voice& v, size_t j, float voice_gain, float voice_sqrt_n) {
    for (size_t k = 0; k < v.unison; ++k) {
      osc1[k].shape = v.copies[k].osc1.shape;
      osc2[k].shape = v.copies[k].osc2.shape;
      osc1[k].phase[j] = v.copies[k].osc1.phase;
      osc2[k].phase[j] = v.copies[k].osc2.phase;
      gain_left[k][j] = v.copies[k].gain_left;
      gain_right[k][j] = v.copies[k].gain_right;
    }
    filter_left.ic1eq[j] = v.filter_left.ic1eq;
    filter_left.ic2eq[j] = v.filter_left.ic2eq;
    filter_right.ic1eq[j] = v.filter_right.ic1eq;
    filter_right.ic2eq[j] = v.filter_right.ic2eq;
    sub.phase[j] = v.sub_phase;
    sub.sqrt_n[j] = voice_sqrt_n;
    gain[j] = voice_gain;
    load_controls(v, j);
  }

  // What the sample loop changes, back into voice v from lane j.
  void store(Voice& v, size_t j) const {
    for (size_t k = 0; k < v.unison; ++k) {
      v.copies[k].osc1.phase = osc1[k].phase[j];
      v.copies[k].osc2.phase = osc2[k].phase[j];
      // The control ticks set the increments in the lanes only.
      v.copies[k].osc1.increment = osc1[k].increment[j];
      v.copies[k].osc2.increment = osc2[k].increment[j];
    }
    v.filter_left.ic1eq = filter_left.ic1eq[j];
    v.filter_left.ic2eq = filter_left.ic2eq[j];
    v.filter_right.ic1eq = filter_right.ic1eq[j];
    v.filter_right.ic2eq = filter_right.ic2eq[j];
    v.sub_phase = sub.phase[j];
  }
};

}  // namespace

struct LaneRender {
  // Up to kLanesOf<V> voices of one layout; frames > 0. The frames go by in
  // steps of one control period, in which every voice has exactly one
  // control tick (a shorter last step may have none): first the voices'
  // envelopes and noise for the step are run into per-sample rows of lanes,
  // then the lanes run the step with each voice's control tick at its
  // sample. The envelopes and the noise depend on nothing else a voice
  // computes, and the tick on nothing the lanes change, so the order of the
  // work per voice is that of render.
  template <class V>
  [[gnu::always_inline]] static void render_group(const Synth& synth, std::span<Voice* const> voices,
                                                  std::span<float* const> lefts,
                                                  std::span<float* const> rights, size_t frames) {
    constexpr size_t kWidth = kLanesOf<V>;
    constexpr size_t kStep = kControlPeriod;
    const size_t count = voices.size();
    const size_t n = voices[0]->unison;
    const GroupSettings settings = group_settings(synth);
    const auto [drive, pre_drive, level1, level2, sub_level, noise_level, rate, type] = settings;
    std::array<Synth::Block, kWidth> blocks;
    // The sample of each step at which voice j ticks.
    std::array<uint32_t, kWidth> tick_at{};
    VoiceLanes<V> lanes;
    AloneLanes<V> alone;
    const bool few = count <= kMostVoicesAlone;
    ControlLanes<V> controls;
    for (size_t j = 0; j < count; ++j) {
      Voice& v = *voices[j];
      blocks[j] = synth.block_of(v);
      controls.load(blocks[j], v, j);
      const float sqrt_n = std::sqrt(static_cast<float>(v.unison));
      const float gain = (0.75f * v.velocity + 0.25f) * 0.22f / sqrt_n / (2.0f * drive + 1.0f);
      lanes.load(v, j, gain, sqrt_n);
      if (!few) alone.load(v, j);
      tick_at[j] = (kControlPeriod - v.counter) % kControlPeriod;
    }
    // What the copies' increments follow, per copy, a voice per lane; lanes
    // past the group divide 0 by 1.
    std::array<V, kMaxUnison> ratio{}, rate1, rate2;
    V r2{};
    for (size_t k = 0; k < n; ++k) {
      tonvel_dsp::core::splat(rate1[k], 1.0f);
      tonvel_dsp::core::splat(rate2[k], 1.0f);
      for (size_t j = 0; j < count; ++j) {
        ratio[k][j] = voices[j]->copies[k].ratio;
        rate1[k][j] = voices[j]->copies[k].osc1.sample_rate;
        rate2[k][j] = voices[j]->copies[k].osc2.sample_rate;
      }
    }
    for (size_t j = 0; j < count; ++j) r2[j] = blocks[j].r2;
    // Rows of one step, one float per lane; lanes past the group hold 0.
    StepRows<kWidth> env_rows = {}, amp_rows = {}, noise_rows = {};
    float left_rows[kStep][kWidth];
    float right_rows[kStep][kWidth];
    // Lane j's bit of a tick mask.
    using M = tonvel_dsp::core::MaskOf<V>;
    M lane_bits;
    for (size_t j = 0; j < kWidth; ++j) lane_bits[j] = static_cast<int32_t>(uint32_t{1} << j);
    TickedLanes<V> ticked;
    std::array<V, kMaxUnison> inc1, inc2;
    const bool pulse = lanes.osc1[0].shape >= tonvel_dsp::osc::Oscillator::kPulse ||
                       lanes.osc2[0].shape >= tonvel_dsp::osc::Oscillator::kPulse;
    for (size_t first = 0; first < frames; first += kStep) {
      const size_t len = std::min(kStep, frames - first);
      // Which voices tick at each sample of the step, a bit per lane.
      std::array<uint32_t, kStep> ticking{};
      if (few) {
        run_voices_alone<0>(voices, len, noise_level > 0.0f, env_rows, amp_rows, noise_rows);
      } else {
        alone.run(len, noise_level > 0.0f, env_rows, amp_rows, noise_rows);
      }
      for (size_t j = 0; j < count; ++j) {
        if (tick_at[j] < len) ticking[tick_at[j]] |= uint32_t{1} << j;
      }
      // The step's control ticks, ahead of their samples: a tick reads
      // nothing the lanes change. Their controls wait in `ticked` until
      // each voice's tick sample.
      uint32_t ticks = 0;
      for (size_t i = 0; i < len; ++i) ticks |= ticking[i];
      if (ticks != 0) {
        float env_at[kWidth] = {};
        for (uint32_t bits = ticks; bits != 0; bits &= bits - 1) {
          const size_t j = static_cast<size_t>(__builtin_ctz(bits));
          env_at[j] = env_rows[tick_at[j]][j];
        }
        controls.template tick<false>(synth, voices, ticks, env_at, ticked);
        // The copies' increments of all the ticks at once: Oscillator::
        // set_freq's divisions as Synth::copy_increments does them.
        for (size_t k = 0; k < n; ++k) {
          const V f1 = ticked.freq * ratio[k];
          tonvel_dsp::osc::increment_of(inc1[k], f1, rate1[k]);
          tonvel_dsp::osc::increment_of(inc2[k], f1 * r2, rate2[k]);
        }
      }
      for (size_t i = 0; i < len; ++i) {
        if (ticking[i] != 0) {
          const M m = ((M{} + static_cast<int32_t>(ticking[i])) & lane_bits) != M{};
          lanes.take_controls(ticked, inc1, inc2, m, n, pulse, sub_level > 0.0f);
        }
        V amp;
        std::memcpy(&amp, amp_rows[i], sizeof amp);
        V l{};
        V r{};
        for (size_t k = 0; k < n; ++k) {
          V o1, o2;
          lanes.osc1[k].tick_pm(o1);
          lanes.osc2[k].tick_pm(o2);
          const V s = level1 * o1 + level2 * o2;
          l += lanes.gain_left[k] * s;
          r += lanes.gain_right[k] * s;
        }
        V m;
        lanes.sub.step(m, settings,
                       [&](V& noise) { std::memcpy(&noise, noise_rows[i], sizeof noise); });
        l += m;
        r += m;
        tonvel_dsp::filter::SvfLanesOutputOf<V> fl, fr;
        lanes.filter_left.tick(fl, l);
        lanes.filter_right.tick(fr, r);
        V yl = type == 0 ? fl.low : type == 1 ? fl.band : fl.high;
        V yr = type == 0 ? fr.low : type == 1 ? fr.band : fr.high;
        if (drive > 0.0f) {
          common::tanh_pade_of(yl, yl * pre_drive);
          common::tanh_pade_of(yr, yr * pre_drive);
        }
        const V out_left = lanes.gain * amp * lanes.tremolo * yl;
        const V out_right = lanes.gain * amp * lanes.tremolo * yr;
        std::memcpy(left_rows[i], &out_left, sizeof out_left);
        std::memcpy(right_rows[i], &out_right, sizeof out_right);
      }
      if (len == kStep && count > 1) {
        // Each square of rows turned into a vector of samples per voice (for
        // one voice the floats one by one cost less).
        for (size_t at = 0; at < kStep; at += kWidth) {
          for (auto [rows, outs] : {std::pair{&left_rows, lefts}, std::pair{&right_rows, rights}}) {
            V square[kWidth];
            std::memcpy(square, (*rows)[at], sizeof square);
            tonvel_dsp::core::transpose_of(square);
            for (size_t j = 0; j < count; ++j) {
              std::memcpy(outs[j] + first + at, &square[j], sizeof square[j]);
            }
          }
        }
      } else {
        for (size_t j = 0; j < count; ++j) {
          for (size_t i = 0; i < len; ++i) {
            lefts[j][first + i] = left_rows[i][j];
            rights[j][first + i] = right_rows[i][j];
          }
        }
      }
    }
    for (size_t j = 0; j < count; ++j) {
      Voice& v = *voices[j];
      lanes.store(v, j);
      if (!few) alone.store(v, j);
      controls.store(v, j);
      v.counter = static_cast<uint32_t>((v.counter + frames) % kControlPeriod);
    }
  }

  static void render4(const Synth& synth, std::span<Voice* const> voices,
                      std::span<float* const> lefts, std::span<float* const> rights,
                      size_t frames) {
    render_group<Lanes>(synth, voices, lefts, rights, frames);
  }

  [[gnu::target("avx2")]] static void render8(const Synth& synth, std::span<Voice* const> voices,
                                              std::span<float* const> lefts,
                                              std::span<float* const> rights, size_t frames) {
    render_group<Lanes8>(synth, voices, lefts, rights, frames);
  }

  [[gnu::target("avx512f")]] static void render16(const Synth& synth,
                                                  std::span<Voice* const> voices,
                                                  std::span<float* const> lefts,
                                                  std::span<float* const> rights, size_t frames) {
    render_group<Lanes16>(synth, voices, lefts, rights, frames);
  }
};

void Synth::render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                          std::span<float* const> rights, size_t frames, std::span<bool> ok) const {
  const size_t widest = simd_level >= SimdLevel::Avx512 ? 16 : simd_level >= SimdLevel::Avx2 ? 8 : 4;
  size_t first = 0;
  while (first < voices.size()) {
    size_t end = first + 1;
    while (end < voices.size() && end - first < widest && same_layout(*voices[first], *voices[end])) {
      end += 1;
    }
    const size_t count = end - first;
    if (frames > 0) {
      const auto group = voices.subspan(first, count);
      const auto group_lefts = lefts.subspan(first, count);
      const auto group_rights = rights.subspan(first, count);
      // The narrowest lanes that hold the group: empty lanes cost as much
      // as full ones.
      if (render_copies_in_lanes(*this, group, group_lefts, group_rights, frames)) {
        // One or two voices with unison copies: the copies filled the lanes.
      } else if (count > 8) {
        LaneRender::render16(*this, group, group_lefts, group_rights, frames);
      } else if (count > 4) {
        LaneRender::render8(*this, group, group_lefts, group_rights, frames);
      } else {
        LaneRender::render4(*this, group, group_lefts, group_rights, frames);
      }
    }
    first = end;
  }
  for (size_t k = 0; k < voices.size(); ++k) ok[k] = !voices[k]->amp.idle();
}

}  // namespace tonvel_instruments::engines::synth
