/*
 * Builds the FM engine's descriptor: a constexpr table with one parameter row per `Param` value in
 * enum order, followed by the shared envelope rows, then the engine metadata and six named
 * presets. fm.cpp reads every value by `Param` index and finds operator N's rows by arithmetic
 * from `Op1Ratio`, so the order of the table is part of the renderer's contract. Each preset names
 * only the parameters it changes; "epiano" names none and plays the table defaults, which the
 * comment on `kParams` describes as the tine electric piano.
 */
#include <array>

#include "engines/desc_util.hpp"
#include "engines/fm.hpp"

namespace tonvel_instruments::engines::fm {

namespace {

using P = Param;
using tonvel_dsp::params::index;

// The operator defaults are the tine electric piano: two carrier/modulator pairs.
constexpr auto kParams = join(
    std::array{
        num(P::Algorithm, "algorithm", U::Count, false,
            "Routing of the four operators. 1: 4>3>2>1. 2: (4+3)>2>1. 3: (4>3)+2 >1. 4: (4>3) + "
            "(2>1), two carriers. 5: 4 > 1, 2 and 3, three carriers. 6: four carriers (additive).",
            1, 6, 4),
        num(P::Feedback, "feedback", U::Ratio, true,
            "Self-modulation of operator 4 (towards a sawtooth, then noise).", 0, 1, 0),
        num(P::VelocityToIndex, "velocity_to_index", U::Ratio, false,
            "How much the modulator levels follow velocity (brighter when played harder).", 0, 1,
            0.6),
        num(P::Op1Ratio, "op1.ratio", U::Scalar, false,
            "Frequency of operator 1 as a multiple of the note frequency.", 0.25, 32, 1),
        num(P::Op1Level, "op1.level", U::Ratio, true,
            "Output level of operator 1: loudness for a carrier, modulation index (up to 4 pi "
            "radians) for a modulator.",
            0, 1, 1),
        num(P::Op1Attack, "op1.attack", U::Seconds, false, "Attack of operator 1's envelope.", 0, 5,
            0.001),
        num(P::Op1Decay, "op1.decay", U::Seconds, false, "Decay of operator 1's envelope.", 0.005,
            20, 1.2),
        num(P::Op1Sustain, "op1.sustain", U::Ratio, false,
            "Sustain level of operator 1's envelope.", 0, 1, 0),
        num(P::Op2Ratio, "op2.ratio", U::Scalar, false,
            "Frequency of operator 2 as a multiple of the note frequency.", 0.25, 32, 1),
        num(P::Op2Level, "op2.level", U::Ratio, true,
            "Output level of operator 2: loudness for a carrier, modulation index (up to 4 pi "
            "radians) for a modulator.",
            0, 1, 0.35),
        num(P::Op2Attack, "op2.attack", U::Seconds, false, "Attack of operator 2's envelope.", 0, 5,
            0.001),
        num(P::Op2Decay, "op2.decay", U::Seconds, false, "Decay of operator 2's envelope.", 0.005,
            20, 0.5),
        num(P::Op2Sustain, "op2.sustain", U::Ratio, false,
            "Sustain level of operator 2's envelope.", 0, 1, 0),
        num(P::Op3Ratio, "op3.ratio", U::Scalar, false,
            "Frequency of operator 3 as a multiple of the note frequency.", 0.25, 32, 1),
        num(P::Op3Level, "op3.level", U::Ratio, true,
            "Output level of operator 3: loudness for a carrier, modulation index (up to 4 pi "
            "radians) for a modulator.",
            0, 1, 0.8),
        num(P::Op3Attack, "op3.attack", U::Seconds, false, "Attack of operator 3's envelope.", 0, 5,
            0.001),
        num(P::Op3Decay, "op3.decay", U::Seconds, false, "Decay of operator 3's envelope.", 0.005,
            20, 1.5),
        num(P::Op3Sustain, "op3.sustain", U::Ratio, false,
            "Sustain level of operator 3's envelope.", 0, 1, 0),
        num(P::Op4Ratio, "op4.ratio", U::Scalar, false,
            "Frequency of operator 4 as a multiple of the note frequency.", 0.25, 32, 14),
        num(P::Op4Level, "op4.level", U::Ratio, true,
            "Output level of operator 4: loudness for a carrier, modulation index (up to 4 pi "
            "radians) for a modulator.",
            0, 1, 0.25),
        num(P::Op4Attack, "op4.attack", U::Seconds, false, "Attack of operator 4's envelope.", 0, 5,
            0.001),
        num(P::Op4Decay, "op4.decay", U::Seconds, false, "Decay of operator 4's envelope.", 0.005,
            20, 0.12),
        num(P::Op4Sustain, "op4.sustain", U::Ratio, false,
            "Sustain level of operator 4's envelope.", 0, 1, 0),
    },
    common::envelope_rows<P>(false, 0.001, 0, 1, 0.25));
// The build stops here if `follows` rejects the table. Each operator block must stay in ratio,
// level, attack, decay, sustain order, because the `Slot` offsets in fm.cpp assume exactly that
// order inside every five-row block.
static_assert(follows<P>(kParams));
// Operator N's parameters follow from Op1Ratio + kOperatorParams·(N − 1).
static_assert(index(P::Op2Ratio) == index(P::Op1Ratio) + kOperatorParams &&
              index(P::Op4Sustain) == index(P::Op1Ratio) + kOperators * kOperatorParams - 1);

}  // namespace

// The descriptor is rebuilt and returned by value on every call. `build` in fm.cpp calls `desc()`
// once for each instrument it builds.
EngineDesc desc() {
  // The articulations offered are Normal, Legato, Staccato and Accent. The two numbers and the
  // flag are passed to `engine_desc` exactly as they appear.
  EngineDesc d = engine_desc({
      "fm", "FM Synth", "synth",
      "Phase-modulation synthesis: four sine operators with individual envelopes, six routings, "
      "feedback on operator 4",
      "Classic four-operator FM. Each operator is a sine with its own envelope; modulators change "
      "the timbre over time. The `envelope` slot is a master amplitude envelope applied after the "
      "operators.",
      12, 120, true, {A::Normal, A::Legato, A::Staccato, A::Accent}});
  // The preset keys below are looked up by the name strings in these rows, such as "op2.level", or
  // in the envelope rows, such as "envelope.release". A key that matches no row name does not
  // reach any parameter.
  d.params = param_descs(kParams);
  using params::preset;
  // How a few presets work through the routings. "bell" uses routing 4, two pairs (4>3 and 2>1),
  // with the non-integer ratios 3.5, 2.01 and 7.07, which give inharmonic partials. "brass" uses
  // routing 1 (4>3>2>1) but sets op3 and op4 to level 0, so only operator 2 modulates operator 1.
  // "organ" uses routing 6, where all four levels act as loudness, like drawbars. "mallet"
  // silences carrier 3 and operator 4, leaving only the 2>1 pair at ratio 4.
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
