/*
 * Builds the modal percussion descriptor: a body choice, an optional list of custom partials, the
 * decay, mallet, tremolo and width rows, the shared envelope rows, and eight presets, one for each
 * body. Each preset picks its body through the trailing choice argument and overrides a few
 * numeric values. modal.cpp reads the values by `Param` index and the body by its choice position.
 */
#include "engines/modal.hpp"

#include "engines/desc_util.hpp"

namespace tonvel_instruments::engines::modal {

namespace {

using P = Param;

// The order must match `kBodies` in modal.cpp, because `build` uses the chosen position to index
// that array.
constexpr std::string_view kBody[] = {"marimba", "vibraphone", "glockenspiel", "bell",
                                      "tubular", "glass",      "kalimba",      "woodblock"};
// The lower bound of 0.1 on partials matches the floor that `mode_set` applies before taking the
// square root.
constexpr auto kParams = join(
    std::array{
        choice(P::Body, "body", kBody, "marimba",
               "Resonator: its set of mode ratios, amplitudes and decays."),
        list(P::Partials, "partials", U::ScalarList,
             "Custom mode frequency ratios replacing those of `body` (at most 16; amplitudes fall "
             "as 1/k, decays as 1/sqrt(ratio)).",
             0.1, 64),
        num(P::Decay, "decay", U::Scalar, false, "Multiplier of every mode's decay time.", 0.05, 5,
            1),
        num(P::Hardness, "hardness", U::Ratio, false,
            "Mallet hardness: a hard mallet excites the high modes, more so at high velocity.", 0,
            1, 0.5),
        num(P::StrikeNoise, "strike.noise", U::Ratio, false,
            "Level of the contact noise of the mallet.", 0, 1, 0.25),
        num(P::TremoloRate, "tremolo.rate", U::Hertz, true,
            "Rate of the amplitude tremolo (vibraphone motor).", 0.1, 12, 5),
        num(P::TremoloDepth, "tremolo.depth", U::Ratio, true, "Depth of the tremolo.", 0, 1, 0),
        num(P::Width, "width", U::Ratio, false, "Stereo spread by pitch.", 0, 1, 0.5),
    },
    common::envelope_rows<P>(true, 0, 1, 1, 0.25));
// The build stops here if `follows` rejects the table, because values are read by `Param`
// position.
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  // The articulations offered are Normal, Accent and Staccato. The two numbers and the flag are
  // passed through exactly as they appear.
  EngineDesc d = engine_desc({
      "modal_percussion", "Modal Percussion", "percussion",
      "Modal synthesis: a sum of exponentially damped sinusoids whose frequency ratios are those "
      "of the vibrating body; amplitudes shaped by the mallet's contact spectrum",
      "Pitched percussion built from the modes of bars, bells, tubes and glass. Mode ratios come "
      "from the physics of each body or from measurements reported in the acoustics literature; "
      "amplitudes and decays are plausible, not measured on a specific instrument.",
      36, 108, true, {A::Normal, A::Accent, A::Staccato}});
  // Preset keys are matched to these row names, and "envelope.release" comes from the envelope
  // rows.
  d.params = param_descs(kParams);
  using params::preset;
  // Example: "vibraphone" sets a tremolo depth of 0.45. `post` halves that to 0.225, so the level
  // swings between 1 and 0.775 at 5.2 Hz. "woodblock" keeps the default release.
  d.presets = {
      preset("marimba", "Rosewood bars, medium mallets.", {{"hardness", 0.4}}, {{"body", "marimba"}}),
      preset("vibraphone", "Metal bars with motor tremolo; rings until damped.",
             {{"hardness", 0.45}, {"tremolo.depth", 0.45}, {"tremolo.rate", 5.2},
              {"envelope.release", 0.4}},
             {{"body", "vibraphone"}}),
      preset("glockenspiel", "Small steel bars, hard mallets.",
             {{"hardness", 0.85}, {"strike.noise", 0.15}, {"envelope.release", 2}},
             {{"body", "glockenspiel"}}),
      preset("bell", "Church bell with hum, tierce and nominal.",
             {{"hardness", 0.6}, {"strike.noise", 0.3}, {"envelope.release", 6}}, {{"body", "bell"}}),
      preset("tubular", "Orchestral chime.", {{"hardness", 0.65}, {"envelope.release", 4}},
             {{"body", "tubular"}}),
      preset("glass", "Struck glass.",
             {{"hardness", 0.7}, {"strike.noise", 0.1}, {"envelope.release", 2.5}}, {{"body", "glass"}}),
      preset("kalimba", "Thumb piano.",
             {{"hardness", 0.55}, {"strike.noise", 0.4}, {"envelope.release", 0.8}},
             {{"body", "kalimba"}}),
      preset("woodblock", "Dry wooden knock.", {{"hardness", 0.8}, {"strike.noise", 0.5}},
             {{"body", "woodblock"}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::modal
