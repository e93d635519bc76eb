#pragma once
// What each voice of a lane group runs on its own for one control period,
// before the lanes run it: the envelopes and the noise, which depend on
// nothing else the voice computes; and the sub oscillator and noise of the
// lanes' sample loop. Both lane layouts (a voice per lane, and a unison copy
// per lane) share them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "engines/common/sin_turns.hpp"
#include "engines/synth.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::engines::synth {

// What every voice of a lane group shares during a render.
struct GroupSettings {
  float drive, pre_drive, level1, level2, sub_level, noise_level, rate;
  size_t type;  // the filter type
};

inline GroupSettings group_settings(const Synth& synth) {
  using tonvel_dsp::params::index;
  const auto& val = synth.params.values;
  const float drive = val[index(Param::Drive)];
  return {.drive = drive,
          .pre_drive = 6.0f * drive + 1.0f,
          .level1 = val[index(Param::Osc1Level)],
          .level2 = val[index(Param::Osc2Level)],
          .sub_level = val[index(Param::SubLevel)],
          .noise_level = val[index(Param::NoiseLevel)],
          .rate = synth.rate,
          .type = synth.params.choices[index(Param::FilterType)]};
}

// Rows of one control period, one float per lane: a voice's lane in column j.
template <size_t kColumns>
using StepRows = float[kControlPeriod][kColumns];

// The envelopes and noise of a group's voices, a voice per lane (a voice may
// fill more than one lane: each gives the same values). Lanes loaded with
// nothing give zeros and are never read back.
template <class V>
struct AloneLanes {
  static constexpr size_t kColumns = tonvel_dsp::core::kLanesOf<V>;
  tonvel_dsp::env::AdsrLanesOf<V> filter_env, amp;
  tonvel_dsp::core::NoiseLanesOf<V> noise;

  void load(const Voice& v, size_t j) {
    filter_env.load(v.filter_env, j);
    amp.load(v.amp, j);
    noise.load(v.noise, j);
  }

  void store(Voice& v, size_t j) const {
    filter_env.store(v.filter_env, j);
    amp.store(v.amp, j);
    noise.store(v.noise, j);
  }

  // Runs `len` samples of the envelopes (and the noise, if `with_noise`)
  // into the rows.
  [[gnu::always_inline]] void run(size_t len, bool with_noise, StepRows<kColumns>& env_rows,
                                  StepRows<kColumns>& amp_rows, StepRows<kColumns>& noise_rows) {
    for (size_t i = 0; i < len; ++i) {
      V e, a;
      filter_env.next(e);
      amp.next(a);
      std::memcpy(env_rows[i], &e, sizeof e);
      std::memcpy(amp_rows[i], &a, sizeof a);
    }
    if (with_noise) {
      for (size_t i = 0; i < len; ++i) {
        V x;
        noise.bipolar(x);
        std::memcpy(noise_rows[i], &x, sizeof x);
      }
    }
  }
};

// Groups of up to this many voices run their envelopes and noise one voice
// at a time (run_voices_alone), as does the copy layout, of at most four
// voices: each voice's own branch on its stage costs less for so few than
// the lanes' pass, which computes every stage in every lane.
inline constexpr size_t kMostVoicesAlone = 2;

// The envelopes and noise of a few voices for `len` samples, one voice at a
// time, into the rows as AloneLanes::run gives them: voice j's into lane j,
// and into lane j + kAlso too when kAlso is not 0.
template <size_t kAlso, size_t kColumns>
[[gnu::always_inline]] inline void run_voices_alone(std::span<Voice* const> voices, size_t len,
                                                    bool with_noise, StepRows<kColumns>& env_rows,
                                                    StepRows<kColumns>& amp_rows,
                                                    StepRows<kColumns>& noise_rows) {
  static_assert(kAlso < kColumns);
  const auto put = [](StepRows<kColumns>& rows, size_t i, size_t j, float x) {
    rows[i][j] = x;
    if constexpr (kAlso != 0) rows[i][j + kAlso] = x;
  };
  for (size_t j = 0; j < voices.size(); ++j) {
    Voice& v = *voices[j];
    // Local copies: the stores into the rows could otherwise be the
    // envelopes' own floats, and every sample would go through memory.
    tonvel_dsp::env::Adsr filter_env = v.filter_env;
    tonvel_dsp::env::Adsr amp = v.amp;
    for (size_t i = 0; i < len; ++i) {
      put(env_rows, i, j, filter_env.next());
      put(amp_rows, i, j, amp.next());
    }
    // Field by field: a copy of the whole envelope would read back the
    // bytes just written one by one, and wait for them.
    for (auto [to, from] : {std::pair{&v.filter_env, &filter_env}, std::pair{&v.amp, &amp}}) {
      to->level = from->level;
      to->offset = from->offset;
      to->stage = from->stage;
    }
    if (with_noise) {
      for (size_t i = 0; i < len; ++i) put(noise_rows, i, j, v.noise.bipolar());
    }
  }
}

// The sub oscillator's state of a group, a voice's values in its lanes.
template <class V>
struct SubLanes {
  V pitch_mod{}, current_freq{}, phase{}, sqrt_n{};

  // The sub oscillator and the noise `noise_of` gives (called only when the
  // noise sounds), as a voice adds them to each channel of its copies' sum.
  template <class Noise>
  [[gnu::always_inline]] void step(V& m, const GroupSettings& s, Noise&& noise_of) {
    m = V{};
    if (s.sub_level > 0.0f) {
      V one;
      tonvel_dsp::core::splat(one, 1.0f);
      phase += current_freq * 0.5f * pitch_mod / s.rate;
      phase = phase >= one ? phase - 1.0f : phase;
      V sine;
      common::sin_turns_of(sine, phase);
      m = sqrt_n * s.sub_level * sine;
    }
    if (s.noise_level > 0.0f) {
      V noise;
      noise_of(noise);
      m += sqrt_n * s.noise_level * noise;
    }
  }
};

}  // namespace tonvel_instruments::engines::synth
