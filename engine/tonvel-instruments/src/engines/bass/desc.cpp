/*
 * Defines the bass parameter rows and the descriptor that carries them and six presets. The bass
 * has twelve rows of its own, followed by the shared envelope rows. Each num row gives key, unit,
 * description, then minimum, maximum and default; tone, for example, runs 0 to 1 with default 0.5.
 * Presets override values by key. The three synth presets also set the type and envelope choices,
 * while the electric ones leave type at its default.
 */
#include "engines/desc_util.hpp"
#include "engines/bass.hpp"

namespace tonvel_instruments::engines::bass {

namespace {

using P = Param;

// build compares the selected choice against "synth", so that spelling decides the path a preset
// plays; electric is the default.
constexpr std::string_view kType[] = {"electric", "synth"};
// The damping row's minimum of 0.002 keeps the electric decay's divisor positive. At the maximum
// of 1, a 110 Hz note decays in 0.06 s.
constexpr auto kParams = join(
    std::array{
        choice(P::Type, "type", kType, "electric",
               "`electric`: plucked string, pickup and amplifier. `synth`: oscillators and "
               "resonant filter."),
        num(P::Tone, "tone", U::Ratio, true,
            "Electric: tone control of the pickup. Synth: filter cutoff.", 0, 1, 0.5),
        num(P::Drive, "drive", U::Ratio, true, "Amplifier saturation.", 0, 1, 0.15),
        num(P::Damping, "damping", U::Scalar, false,
            "Electric: string loss (as in plucked_string). Palm muting is a high value.", 0.002, 1,
            0.02),
        num(P::ExcitationPosition, "excitation.position", U::Ratio, false,
            "Electric: plucking point from the bridge.", 0.03, 0.5, 0.2),
        num(P::ExcitationHardness, "excitation.hardness", U::Ratio, false,
            "Electric: finger (soft) to pick (hard).", 0, 1, 0.4),
        num(P::PickupPosition, "pickup.position", U::Ratio, false,
            "Electric: pickup location from the bridge; it combs the spectrum.", 0.05, 0.5, 0.18),
        num(P::Shape, "shape", U::Ratio, true, "Synth: blend from sawtooth (0) to square (1).", 0,
            1, 0.3),
        num(P::Sub, "sub", U::Ratio, true, "Synth: level of the sine one octave below.", 0, 1, 0.3),
        num(P::FilterResonance, "filter.resonance", U::Ratio, true, "Synth: filter resonance.", 0,
            1, 0.3),
        num(P::FilterEnvelope, "filter.envelope", U::Scalar, true,
            "Synth: filter envelope depth in octaves.", 0, 6, 2.5),
        num(P::FilterDecay, "filter.decay", U::Seconds, false, "Synth: filter envelope decay.",
            0.01, 5, 0.18),
    },
    common::envelope_rows<P>(true, 0.002, 0.4, 0.7, 0.08));
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  EngineDesc d = engine_desc({
      "bass", "Bass", "bass",
      "Electric: Karplus-Strong waveguide string, pickup comb filter, one-pole tone control, tanh "
      "amplifier. Synth: polyBLEP saw/square plus sub sine through two cascaded state-variable "
      "low-pass filters with an envelope",
      "Two bass instruments under one model. The `type` choice selects which engine a preset "
      "uses; parameters marked Electric or Synth only affect that type.",
      16, 72, true, {A::Normal, A::Staccato, A::Legato, A::Accent}});
  d.params = param_descs(kParams);
  using params::preset;
  // finger keeps every default. Through build's formulas, pick's hardness 0.9 raises the pluck
  // low-pass to about 4.9 kHz at 110 Hz and full velocity. muted's damping 0.25 cuts a 110 Hz
  // note's decay from 3 s to 0.24 s.
  d.presets = {
      preset("finger", "Fingered electric bass: round and warm.", {}),
      preset("pick", "Picked electric bass: bright attack.",
             {{"tone", 0.8}, {"excitation.hardness", 0.9}, {"excitation.position", 0.1}, {"drive", 0.3},
              {"pickup.position", 0.12}}),
      preset("muted", "Palm-muted, short.",
             {{"damping", 0.25}, {"tone", 0.35}, {"excitation.hardness", 0.6}}),
      preset("sub", "Deep synth sub bass.",
             {{"tone", 0.18}, {"sub", 0.9}, {"shape", 0}, {"filter.envelope", 0.5}, {"drive", 0.05},
              {"envelope.sustain", 1}},
             {{"type", "synth"}, {"envelope", "adsr"}}),
      preset("acid", "Resonant squelch.",
             {{"tone", 0.22}, {"shape", 0}, {"sub", 0}, {"filter.resonance", 0.85},
              {"filter.envelope", 4}, {"filter.decay", 0.14}, {"drive", 0.5}, {"envelope.decay", 0.2},
              {"envelope.sustain", 0.6}},
             {{"type", "synth"}, {"envelope", "adsr"}}),
      preset("reese", "Dark square bass with drive.",
             {{"tone", 0.3}, {"shape", 1}, {"sub", 0.5}, {"filter.resonance", 0.2},
              {"filter.envelope", 1}, {"filter.decay", 0.5}, {"drive", 0.6}, {"envelope.sustain", 0.9}},
             {{"type", "synth"}, {"envelope", "adsr"}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::bass
