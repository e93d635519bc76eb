#include <array>

#include <fmt/format.h>

#include "engines/desc_util.hpp"
#include "tonvel_instruments/engines/fm.hpp"

namespace tonvel_instruments::engines::fm {

namespace {

struct OperatorDefaults {
  double ratio, level, attack, decay, sustain;
};

// The defaults are the tine electric piano: two carrier/modulator pairs.
constexpr std::array<OperatorDefaults, kOperators> kDefaults = {{
    {1, 1, 0.001, 1.2, 0},
    {1, 0.35, 0.001, 0.5, 0},
    {1, 0.8, 0.001, 1.5, 0},
    {14, 0.25, 0.001, 0.12, 0},
}};

}  // namespace

EngineDesc desc() {
  EngineDesc d = engine_desc({
      "fm", "FM Synth", "synth",
      "Phase-modulation synthesis: four sine operators with individual envelopes, six routings, "
      "feedback on operator 4",
      "Classic four-operator FM. Each operator is a sine with its own envelope; modulators change "
      "the timbre over time. The `envelope` slot is a master amplitude envelope applied after the "
      "operators.",
      12, 120, true, {A::Normal, A::Legato, A::Staccato, A::Accent}});
  d.params = {
      ParamDesc::num("algorithm", U::Count, false,
                     "Routing of the four operators. 1: 4>3>2>1. 2: (4+3)>2>1. 3: (4>3)+2 >1. 4: "
                     "(4>3) + (2>1), two carriers. 5: 4 > 1, 2 and 3, three carriers. 6: four "
                     "carriers (additive).",
                     1, 6, 4),
      ParamDesc::num("feedback", U::Ratio, true,
                     "Self-modulation of operator 4 (towards a sawtooth, then noise).", 0, 1, 0),
      ParamDesc::num("velocity_to_index", U::Ratio, false,
                     "How much the modulator levels follow velocity (brighter when played harder).",
                     0, 1, 0.6),
  };
  for (size_t i = 0; i < kOperators; ++i) {
    const size_t n = i + 1;
    const auto& o = kDefaults[i];
    d.params.push_back(ParamDesc::num(
        fmt::format("op{}.ratio", n), U::Scalar, false,
        fmt::format("Frequency of operator {} as a multiple of the note frequency.", n), 0.25, 32,
        o.ratio));
    d.params.push_back(ParamDesc::num(
        fmt::format("op{}.level", n), U::Ratio, true,
        fmt::format("Output level of operator {}: loudness for a carrier, modulation index (up to "
                    "4 pi radians) for a modulator.",
                    n),
        0, 1, o.level));
    d.params.push_back(ParamDesc::num(fmt::format("op{}.attack", n), U::Seconds, false,
                                      fmt::format("Attack of operator {}'s envelope.", n), 0, 5,
                                      o.attack));
    d.params.push_back(ParamDesc::num(fmt::format("op{}.decay", n), U::Seconds, false,
                                      fmt::format("Decay of operator {}'s envelope.", n), 0.005, 20,
                                      o.decay));
    d.params.push_back(ParamDesc::num(fmt::format("op{}.sustain", n), U::Ratio, false,
                                      fmt::format("Sustain level of operator {}'s envelope.", n), 0,
                                      1, o.sustain));
  }
  append(d.params, params::envelope_params(false, 0.001, 0, 1, 0.25));
  using params::preset;
  d.presets = {
      preset("epiano", "Tine electric piano: two carrier/modulator pairs.", {}),
      preset("bell", "Inharmonic bell.",
             {{"algorithm", 4}, {"op1.ratio", 1}, {"op1.decay", 5}, {"op2.ratio", 3.5},
              {"op2.level", 0.55}, {"op2.decay", 4}, {"op3.ratio", 2.01}, {"op3.level", 0.5},
              {"op3.decay", 3}, {"op4.ratio", 7.07}, {"op4.level", 0.5}, {"op4.decay", 1.5},
              {"envelope.release", 2}}),
      preset("brass", "Swelling FM brass.",
             {{"algorithm", 1}, {"op1.attack", 0.05}, {"op1.decay", 0.3}, {"op1.sustain", 0.85},
              {"op2.ratio", 1}, {"op2.level", 0.5}, {"op2.attack", 0.08}, {"op2.decay", 0.4},
              {"op2.sustain", 0.6}, {"op3.level", 0}, {"op4.level", 0}, {"envelope.release", 0.12},
              {"velocity_to_index", 0.8}}),
      preset("bass", "Punchy FM bass.",
             {{"algorithm", 1}, {"op1.decay", 1}, {"op1.sustain", 0.5}, {"op2.ratio", 1},
              {"op2.level", 0.6}, {"op2.decay", 0.18}, {"op3.ratio", 2}, {"op3.level", 0.3},
              {"op3.decay", 0.08}, {"op4.level", 0}, {"envelope.release", 0.1}}),
      preset("organ", "Additive drawbar-like tone.",
             {{"algorithm", 6}, {"op1.sustain", 1}, {"op2.ratio", 2}, {"op2.level", 0.6},
              {"op2.sustain", 1}, {"op3.ratio", 3}, {"op3.level", 0.4}, {"op3.sustain", 1},
              {"op4.ratio", 4}, {"op4.level", 0.3}, {"op4.sustain", 1}, {"envelope.release", 0.05},
              {"velocity_to_index", 0}}),
      preset("mallet", "Wooden mallet strike.",
             {{"algorithm", 4}, {"op1.decay", 0.7}, {"op2.ratio", 4}, {"op2.level", 0.3},
              {"op2.decay", 0.06}, {"op3.ratio", 1}, {"op3.level", 0}, {"op4.level", 0},
              {"envelope.release", 0.3}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::fm
