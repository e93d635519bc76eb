/*
 * Builds the plucked-string engine's descriptor. A table of parameter rows, each tagged with its
 * Param value and followed by the shared envelope rows, is checked at compile time against the
 * enum's order and then turned into parameter descriptors. desc wraps these with the engine's
 * identity, range and accepted articulations, and adds named presets that override some numbers
 * and choices by parameter name. plucked.cpp's build compares the selected choice strings against
 * names from these tables.
 */
#include "engines/desc_util.hpp"
#include "engines/plucked.hpp"

namespace tonvel_instruments::engines::plucked {

namespace {

using P = Param;

// plucked.cpp tests only for "strike", so any other entry here plays as a pluck.
constexpr std::string_view kExcitation[] = {"pluck", "strike"};
// build loads the fixed body modes for "body" and the user's list for "modal". For anything else
// it leaves mode_freqs empty, so "none" adds no resonator and tail_seconds is zero.
constexpr std::string_view kResonance[] = {"none", "body", "modal"};
// Rows must stay in Param order, and the envelope rows come last because Param::Envelope follows
// Width. Worked damping example: the default 0.012 gives 0.06 / 0.012 = 5 s at 220 Hz. At 880 Hz,
// sqrt(220/880) = 0.5 halves that to 2.5 s.
constexpr auto kParams = join(
    std::array{
        num(P::Damping, "damping", U::Scalar, true,
            "String loss. The fundamental of A3 (220 Hz) decays by 60 dB in 0.06 / damping "
            "seconds; higher notes decay faster (proportional to 1/sqrt(f)).",
            0.0005, 1, 0.012),
        num(P::Brightness, "brightness", U::Ratio, true,
            "High-frequency content kept at each round trip of the string (0 = dull nylon, 1 = "
            "bright steel).",
            0, 1, 0.6),
        num(P::Stiffness, "stiffness", U::Ratio, false,
            "Bending stiffness: stretches the upper partials sharp through an allpass in the loop.",
            0, 1, 0.1),
        choice(P::Excitation, "excitation", kExcitation, "pluck",
               "How the string is set in motion: `pluck` releases a triangular displacement, "
               "`strike` injects a hammer-like velocity pulse."),
        num(P::ExcitationPosition, "excitation.position", U::Ratio, false,
            "Excitation point as a fraction of the string length from the bridge; harmonics with a "
            "node there are missing.",
            0.02, 0.5, 0.2),
        num(P::ExcitationHardness, "excitation.hardness", U::Ratio, false,
            "Hardness of the plectrum or hammer: harder means more high harmonics.", 0, 1, 0.5),
        choice(P::Resonance, "resonance", kResonance, "body",
               "Resonator after the string: `body` is a small set of guitar-like modes, `modal` "
               "uses `resonance.frequencies`."),
        list(P::ResonanceFrequencies, "resonance.frequencies", U::HertzList,
             "Mode frequencies of the `modal` resonator (at most 16 are used).", 20, 20000),
        num(P::ResonanceMix, "resonance.mix", U::Ratio, true,
            "Level of the resonator relative to the direct string.", 0, 1, 0.25),
        num(P::ResonanceDecay, "resonance.decay", U::Seconds, false,
            "Decay time (60 dB) of the resonator modes.", 0.01, 5, 0.15),
        num(P::Width, "width", U::Ratio, false, "Stereo spread of the strings by pitch.", 0, 1,
            0.3),
    },
    common::envelope_rows<P>(true, 0.002, 0.3, 0.6, 0.25));
// Fails the build if the table and Param disagree in order, so adding a parameter means editing
// both together.
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  // Accent and Pizzicato matter to start. Pizzicato scales the string's decay by 0.12, and an
  // articulation that common::accented reports scales the excitation gain by 1.15.
  EngineDesc d = engine_desc({
      "plucked_string", "Plucked String", "plucked",
      "Digital waveguide (extended Karplus-Strong): tuned delay loop with loss and dispersion "
      "filters, analytic pluck excitation, modal body",
      "A single vibrating string per voice, plucked or struck at a chosen point, with a resonant "
      "body. Suits guitars, harps, harpsichords, kotos and invented string instruments.",
      28, 96, true, {A::Normal, A::Staccato, A::Legato, A::Accent, A::Pizzicato}});
  d.params = param_descs(kParams);
  using params::preset;
  // Each preset sets only the listed parameters; numbers go in the first list, choices in the
  // second. Every preset here keeps `resonance` at body, and only dulcimer switches to strike.
  // Harpsichord's envelope.release of 0.08 s also bounds the string itself, since release damps it
  // to the smaller of release and decay time.
  d.presets = {
      preset("nylon_guitar", "Classical guitar: mellow, medium sustain.",
             {{"damping", 0.016}, {"brightness", 0.45}, {"stiffness", 0.05},
              {"excitation.position", 0.22}, {"excitation.hardness", 0.3}, {"resonance.mix", 0.35}},
             {{"resonance", "body"}}),
      preset("steel_guitar", "Steel-string guitar: bright, long sustain.",
             {{"damping", 0.008}, {"brightness", 0.85}, {"stiffness", 0.2},
              {"excitation.position", 0.13}, {"excitation.hardness", 0.7}, {"resonance.mix", 0.3}},
             {{"resonance", "body"}}),
      preset("harp", "Concert harp: soft finger pluck near the middle, no body colouring.",
             {{"damping", 0.01}, {"brightness", 0.55}, {"stiffness", 0.02},
              {"excitation.position", 0.38}, {"excitation.hardness", 0.15}, {"resonance.mix", 0.1}},
             {{"resonance", "body"}}),
      preset("harpsichord", "Quill pluck close to the bridge: nasal and bright.",
             {{"damping", 0.02}, {"brightness", 0.95}, {"stiffness", 0.1},
              {"excitation.position", 0.07}, {"excitation.hardness", 0.95}, {"resonance.mix", 0.15},
              {"envelope.release", 0.08}},
             {{"resonance", "body"}}),
      preset("banjo", "Short, bright, strongly coloured by the head.",
             {{"damping", 0.06}, {"brightness", 0.9}, {"stiffness", 0.15},
              {"excitation.position", 0.1}, {"excitation.hardness", 0.85}, {"resonance.mix", 0.6},
              {"resonance.decay", 0.06}},
             {{"resonance", "body"}}),
      preset("dulcimer", "Struck string with a long ring.",
             {{"damping", 0.007}, {"brightness", 0.7}, {"stiffness", 0.25},
              {"excitation.position", 0.15}, {"excitation.hardness", 0.6}, {"resonance.mix", 0.2}},
             {{"excitation", "strike"}, {"resonance", "body"}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::plucked
