/*
 * Builds the description of the bowed-string engine. It starts from a compile-time parameter
 * table: nine rows of its own, joined with the shared vibrato and envelope rows. The table must
 * satisfy follows<P> when the build compiles. desc() then wraps the engine's names, texts and
 * articulations, turns the table into runtime parameter descriptors and adds presets that override
 * parameters by name.
 */
#include "engines/desc_util.hpp"
#include "engines/bowed.hpp"
#include "engines/common/vibrato_params.hpp"

namespace tonvel_instruments::engines::bowed {

namespace {

using P = Param;

// Three groups joined in order: the engine's own rows, then the common vibrato rows, then the
// envelope rows. In each num row the last three numbers bound the value and set its starting
// point, as bow.position's 0.03, 0.3 and 0.127 show.
constexpr auto kParams = join(
    std::array{
        num(P::BowPressure, "bow.pressure", U::Ratio, true,
            "Bow force: narrows the sticking region of the friction curve. Low = airy and "
            "unstable, high = pressed.",
            0, 1, 0.6),
        num(P::BowSpeed, "bow.speed", U::Ratio, true,
            "Bow velocity, the main loudness control (scaled by note velocity).", 0.05, 1, 0.7),
        num(P::BowPosition, "bow.position", U::Ratio, false,
            "Bowing point as a fraction of the string from the bridge (sul ponticello when small, "
            "sul tasto when large).",
            0.03, 0.3, 0.127),
        num(P::Brightness, "brightness", U::Ratio, true,
            "Cutoff of the string's loss filter at the bridge.", 0, 1, 0.5),
        num(P::BodyMix, "body.mix", U::Ratio, true, "Level of the body resonances.", 0, 1, 0.6),
        num(P::BodySize, "body.size", U::Scalar, false,
            "Scale of the body: its mode frequencies are divided by this (violin 1, viola 1.2, "
            "cello 2.6, double bass 4.2).",
            0.4, 5, 1),
        num(P::Players, "players", U::Count, false,
            "Number of independent strings per note (a section). Each has its own tuning offset, "
            "vibrato phase and pan; the cost grows in proportion.",
            1, 4, 1),
        num(P::PlayersDetune, "players.detune", U::Semitones, false,
            "Spread of the tuning between section players.", 0, 0.5, 0.08),
        num(P::Width, "width", U::Ratio, false, "Stereo spread of the section players.", 0, 1, 0.5),
    },
    common::vibrato_rows<P>(5.6, 0.18, 0.3),
    common::envelope_rows<P>(false, 0.07, 0.15, 0.9, 0.14));
// A row added, dropped or reordered here or in Param can break the build at this check.
static_assert(follows<P>(kParams));

}  // namespace

EngineDesc desc() {
  EngineDesc d = engine_desc({
      "bowed_string", "Bowed String", "bowed",
      "Digital waveguide: two delay lines (bow to bridge, bow to nut), stick-slip friction as a "
      "memoryless function of the bow-string velocity difference, one-pole bridge loss, modal body",
      "A string driven continuously by a bow. Pressure, speed and position interact as on the "
      "instrument: too little pressure whistles, too much chokes. Tuning is calibrated at "
      "moderate pressure; extreme pressure flattens the pitch slightly, as on a real string.",
      28, 100, true, {A::Normal, A::Legato, A::Staccato, A::Marcato, A::Accent, A::Tremolo, A::Tenuto}});
  // Converts the constexpr table into the runtime descriptors that the presets below refer to by
  // name.
  d.params = param_descs(kParams);
  using params::preset;
  // Each preset sets only the keys it lists. Every key must be a row name in kParams, and the
  // shared rows supply the vibrato.* and envelope.* keys. Values should stay inside their ranges;
  // for example, double_bass's body.size of 4.2 lies within 0.4 to 5.
  d.presets = {
      preset("violin", "Solo violin.", {{"bow.position", 0.15}, {"brightness", 0.6}}),
      preset("viola", "Solo viola: larger body, darker.",
             {{"bow.position", 0.15}, {"body.size", 1.22}, {"brightness", 0.6}}),
      preset("cello", "Solo cello.",
             {{"bow.position", 0.15}, {"body.size", 2.6}, {"brightness", 0.6}, {"vibrato.rate", 5},
              {"bow.pressure", 0.6}, {"envelope.attack", 0.09}}),
      preset("double_bass", "Double bass, slow bow.",
             {{"bow.position", 0.15}, {"body.size", 4.2}, {"brightness", 0.7}, {"vibrato.rate", 4.4},
              {"vibrato.depth", 0.1}, {"envelope.attack", 0.12}, {"bow.pressure", 0.6}}),
      preset("section", "Three players per note: a small string section.",
             {{"players", 3}, {"players.detune", 0.1}, {"envelope.attack", 0.12},
              {"envelope.release", 0.25}, {"width", 0.8}, {"body.size", 1.4}, {"brightness", 0.7},
              {"bow.position", 0.15}}),
      preset("sul_ponticello", "Bowed next to the bridge: glassy and thin.",
             {{"bow.position", 0.11}, {"brightness", 0.85}, {"vibrato.depth", 0.05}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::bowed
