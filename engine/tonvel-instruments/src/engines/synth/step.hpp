#pragma once
// What each voice of a lane group runs on its own for one control period,
// before the lanes run it: the envelopes and the noise, which depend on
// nothing else the voice computes. Both lane layouts (a voice per lane, and
// a unison copy per lane) share it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "engines/synth.hpp"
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

// Rows of one control period, one float per voice: voices[j] in column j.
template <size_t kColumns>
using StepRows = float[kControlPeriod][kColumns];

// Runs `len` samples of each voice's envelopes (and noise, if `noise`) into
// amp_rows and noise_rows; the filter envelope's value at voice j's tick
// sample tick_at[j] goes to tick_env[j], and bit j of ticking[i] is set when
// voice j ticks at sample i. Each voice's counter moves on by len.
template <size_t kColumns>
[[gnu::always_inline]] inline void run_step_alone(std::span<Voice* const> voices, size_t len,
                                                  bool noise, const uint32_t* tick_at,
                                                  float* tick_env,
                                                  std::array<uint32_t, kControlPeriod>& ticking,
                                                  StepRows<kColumns>& amp_rows,
                                                  StepRows<kColumns>& noise_rows) {
  for (size_t j = 0; j < voices.size(); ++j) {
    Voice& v = *voices[j];
    // Local copies: the stores into the rows could otherwise be the
    // envelopes' own floats, and every sample would go through memory.
    tonvel_dsp::env::Adsr filter_env = v.filter_env;
    tonvel_dsp::env::Adsr amp = v.amp;
    for (size_t i = 0; i < len; ++i) {
      const float e = filter_env.next();
      if (i == tick_at[j]) tick_env[j] = e;
      amp_rows[i][j] = amp.next();
    }
    // Field by field: a copy of the whole envelope would read back the
    // bytes just written one by one, and wait for them.
    for (auto [to, from] : {std::pair{&v.filter_env, &filter_env}, std::pair{&v.amp, &amp}}) {
      to->level = from->level;
      to->offset = from->offset;
      to->stage = from->stage;
    }
    if (tick_at[j] < len) ticking[tick_at[j]] |= uint32_t{1} << j;
    v.counter = static_cast<uint32_t>((v.counter + len) % kControlPeriod);
    if (noise) {
      for (size_t i = 0; i < len; ++i) noise_rows[i][j] = v.noise.bipolar();
    }
  }
}

}  // namespace tonvel_instruments::engines::synth
