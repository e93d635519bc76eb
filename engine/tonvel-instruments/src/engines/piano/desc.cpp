/*
 * Declares the piano engine's parameter table in Param order, checks that order at compile time,
 * and builds the engine descriptor together with its presets. Each preset lists only the values it
 * changes.
 */
#include "engines/desc_util.hpp"
#include "engines/piano.hpp"

namespace tonvel_instruments::engines::piano {

namespace {

using P = Param;

// The nine engine rows are followed by the shared envelope rows, which begin at Param::Envelope.
constexpr auto kParams = join(
    std::array{
        num(P::Brightness, "brightness", U::Ratio, false, "Overall spectral tilt of the strings.",
            0, 1, 0.5),
        num(P::HammerHardness, "hammer.hardness", U::Ratio, false,
            "Felt hardness: a harder hammer excites more partials, more so at high velocity.", 0, 1,
            0.5),
        num(P::HammerNoise, "hammer.noise", U::Ratio, false, "Level of the hammer's knock.", 0, 1,
            0.3),
        num(P::StrikePosition, "strike_position", U::Ratio, false,
            "Hammer strike point as a fraction of the string length; partials with a node there "
            "are weak (1/8 removes every 8th).",
            0.05, 0.3, 0.125),
        num(P::Inharmonicity, "inharmonicity", U::Scalar, false,
            "Multiplier of the string stiffness coefficient B (1 = a typical grand).", 0, 4, 1),
        num(P::UnisonDetune, "unison_detune", U::Semitones, false,
            "Mistuning between the strings of one note, which creates the slow beating and the "
            "two-stage decay.",
            0, 0.3, 0.012),
        num(P::Decay, "decay", U::Scalar, false, "Multiplier of every partial's decay time.", 0.2,
            3, 1),
        num(P::Resonance, "resonance", U::Ratio, true,
            "Soundboard and sympathetic string resonance; rings much longer while the sustain "
            "pedal is down.",
            0, 1, 0.25),
        num(P::Width, "width", U::Ratio, false, "Stereo spread from bass (left) to treble (right).",
            0, 1, 0.6),
    },
    common::envelope_rows<P>(true, 0, 1, 1, 0.18));
// Compilation stops if follows<P> rejects the table.
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  // The synthesis text's limit of 36 partials is kMaxPartials, the cap that Spectrum::of enforces.
  EngineDesc d = engine_desc({
      "piano", "Piano", "keyboard",
      "Modal synthesis: up to 36 inharmonic partials per note, each as two detuned decaying "
      "sinusoids (prompt sound and aftersound), amplitudes from a struck-string spectrum; "
      "filtered-noise hammer knock; resonator bank for the soundboard",
      "A synthesised acoustic piano. It models the stretched partials of stiff strings, the "
      "dependence of brightness on velocity, the double decay of unison strings and the sustain "
      "pedal. It is a physically informed approximation, not a sampled instrument.",
      21, 108, true, {A::Normal, A::Staccato, A::Legato, A::Accent, A::Marcato}});
  // The parameter descriptions come straight from kParams, so they share its order.
  d.params = param_descs(kParams);
  using params::preset;
  // grand lists no values. honky_tonk raises unison_detune to 0.14 semitones, against 0.012 in the
  // table. upright multiplies the stiffness coefficient B by 2.2 through inharmonicity.
  d.presets = {
      preset("grand", "Concert grand: balanced, long sustain.", {}),
      preset("upright", "Upright: shorter strings, more inharmonic, shorter decay, narrower.",
             {{"inharmonicity", 2.2}, {"decay", 0.6}, {"brightness", 0.42}, {"width", 0.3},
              {"resonance", 0.35}, {"hammer.noise", 0.4}}),
      preset("bright", "Hard hammers for pop and rock.",
             {{"brightness", 0.8}, {"hammer.hardness", 0.85}, {"decay", 0.9}}),
      preset("felt", "Soft felt strip: dark, intimate, audible action.",
             {{"brightness", 0.2}, {"hammer.hardness", 0.12}, {"hammer.noise", 0.7}, {"decay", 0.7},
              {"resonance", 0.4}}),
      preset("honky_tonk", "Deliberately mistuned unisons.",
             {{"unison_detune", 0.14}, {"brightness", 0.65}, {"hammer.hardness", 0.7}, {"decay", 0.7}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::piano
