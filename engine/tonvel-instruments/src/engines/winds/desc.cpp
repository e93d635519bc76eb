/*
 * Builds the descriptors of the three wind engines: each one's parameter table, summary texts,
 * articulations and named presets. Each table joins the engine's own rows to the shared vibrato
 * and envelope rows. The order must match the engine's Param enum, because the render code reads
 * parameter values by index(P::...). The presets change parameters by the names given in these
 * tables.
 */
#include "engines/winds.hpp"

#include <array>

#include "engines/desc_util.hpp"

namespace tonvel_instruments::engines::winds {

namespace {

// One articulation list, shared by all three descriptors.
const std::vector<A> kArticulations = {A::Normal, A::Legato, A::Staccato, A::Marcato, A::Accent, A::Tenuto};

}  // namespace

namespace {
namespace flute {

using P = FluteParam;

// The flute's default brightness of 0.5 gives a reflection cutoff of 0.5·7000 + 1200 = 4700 Hz in
// block_of. The jet offset is scaled by 0.6, so the default 0.3 aims the jet 0.18 off the edge.
constexpr auto kParams = join(
    std::array{
        num(P::Breath, "breath", U::Ratio, true,
            "Blowing pressure (scaled by note velocity): drives the jet harder, which is louder "
            "and richer in harmonics.",
            0, 1, 0.6),
        num(P::JetOffset, "jet.offset", U::Ratio, true,
            "Aim of the air jet relative to the edge. Centred (0) gives odd harmonics only; "
            "off-centre adds the even ones.",
            0, 1, 0.3),
        num(P::Noise, "noise", U::Ratio, true,
            "Turbulence of the jet, heard as breath resonating in the tube.", 0, 1, 0.3),
        num(P::Brightness, "brightness", U::Ratio, true,
            "Cutoff of the tube's end reflection: how many harmonics the tube sustains.", 0, 1,
            0.5),
    },
    common::vibrato_rows<P>(5.2, 0.1, 0.35), common::envelope_rows<P>(false, 0.06, 0.1, 0.9, 0.1));
// Checks kParams against P when the code compiles; if a row or an enum member is reordered without
// the other, the build fails here.
static_assert(follows<P>(kParams));

}  // namespace flute
}  // namespace

EngineDesc flute_desc() {
  // The fields are the engine id, display name, family, a short model summary, a longer
  // description, then the numbers, the flag and the articulation list.
  EngineDesc d = engine_desc({
      "flute", "Flute", "woodwind",
      "Forced-jet waveguide: an air jet oscillating at the note frequency is switched by a tanh "
      "edge nonlinearity and, with its turbulence noise, drives a one-period waveguide tube with a "
      "low-pass end reflection",
      "An open tube excited by an air jet. The jet's oscillation is prescribed at the note "
      "frequency instead of emerging from the jet-tube feedback loop: a self-oscillating jet model "
      "hops between tube modes, and this engine trades that behaviour for reliable tuning. The "
      "tube, the edge nonlinearity and the breath noise are modelled.",
      55, 100, true, kArticulations});
  // The presets below must use the names given in this table.
  d.params = param_descs(flute::kParams);
  using params::preset;
  // A preset lists only the parameters it changes; "concert" changes none, so it keeps every
  // default. In "pan_flute", jet.offset 0 makes the jet offset o and its bias tanh(0) both zero: a
  // centred jet.
  d.presets = {
      preset("concert", "Concert flute.", {}),
      preset("breathy", "Much air in the tone.", {{"noise", 0.8}, {"breath", 0.45}, {"brightness", 0.4}}),
      preset("pure", "Almost no breath noise, light vibrato.",
             {{"noise", 0.05}, {"vibrato.depth", 0.05}, {"brightness", 0.55}, {"jet.offset", 0.15}}),
      preset("pan_flute", "Stopped pipe: hollow, slow airy attack.",
             {{"noise", 0.65}, {"envelope.attack", 0.1}, {"brightness", 0.3}, {"vibrato.depth", 0.04},
              {"jet.offset", 0}}),
      preset("piccolo_bright", "Hard blown and edgy.",
             {{"breath", 0.95}, {"brightness", 0.85}, {"jet.offset", 0.5}, {"noise", 0.2}}),
  };
  return d;
}

namespace {
namespace clarinet {

using P = ClarinetParam;

// In the clarinet's render, k = 0.17·stiffness − 0.44 runs from −0.44 to −0.27 over this range;
// the default 0.5 gives −0.355. Because k stays negative, the mouth pressure pm, divided by −k,
// stays positive.
constexpr auto kParams = join(
    std::array{
        num(P::Breath, "breath", U::Ratio, true,
            "Blowing effort (scaled by note velocity): mostly loudness. The mouth pressure itself "
            "only moves inside the narrow window where the reed oscillates.",
            0, 1, 0.7),
        num(P::ReedStiffness, "reed.stiffness", U::Ratio, true,
            "Reed stiffness: a soft reed closes easily and sounds buzzy, a hard reed is purer.", 0,
            1, 0.5),
        num(P::Noise, "noise", U::Ratio, true, "Breath turbulence added to the mouth pressure.", 0,
            1, 0.12),
        num(P::Brightness, "brightness", U::Ratio, true, "Cutoff of the bell reflection filter.", 0,
            1, 0.5),
    },
    common::vibrato_rows<P>(5, 0.06, 0.4),
    common::envelope_rows<P>(false, 0.035, 0.08, 0.92, 0.07));
// Same compile-time check as the flute's, against ClarinetParam.
static_assert(follows<P>(kParams));

}  // namespace clarinet
}  // namespace

EngineDesc clarinet_desc() {
  // The "half-period bore" is the render's read delay of period/2, less the reflection's phase
  // delay.
  EngineDesc d = engine_desc({
      "clarinet", "Clarinet", "woodwind",
      "Digital waveguide: half-period cylindrical bore closed at the reed, linear reed reflection "
      "table with saturation, one-pole bell reflection",
      "A cylindrical tube closed at the mouthpiece, which favours odd harmonics and gives the "
      "hollow clarinet timbre. The reed is a pressure-controlled valve.",
      38, 96, true, kArticulations});
  d.params = param_descs(clarinet::kParams);
  using params::preset;
  // "bass_clarinet" lowers the stiffness to 0.4, which gives k = −0.372, and its brightness of 0.3
  // gives a cutoff of 3600 Hz.
  d.presets = {
      preset("clarinet", "B-flat clarinet, middle register.", {}),
      preset("bass_clarinet", "Dark, breathy low clarinet.",
             {{"brightness", 0.3}, {"noise", 0.2}, {"reed.stiffness", 0.4}, {"envelope.attack", 0.05}}),
      preset("soft", "Subtone: gentle breath, little edge.",
             {{"breath", 0.25}, {"reed.stiffness", 0.75}, {"brightness", 0.35}, {"noise", 0.2}}),
      preset("bright", "Hard blown, edgy.",
             {{"breath", 0.9}, {"reed.stiffness", 0.3}, {"brightness", 0.85}, {"noise", 0.08}}),
  };
  return d;
}

namespace {
namespace brass {

using P = BrassParam;

// Lip tension enters the render as the ratio 2^(t/12): 0 gives 1, and ±2 semitones give about
// 1.122 and 0.891. Growl defaults to 0, and the render then skips the 900 Hz growl noise
// altogether.
constexpr auto kParams = join(
    std::array{
        num(P::Breath, "breath", U::Ratio, true,
            "Blowing pressure (scaled by note velocity). Louder is also much brighter: the lips "
            "stay open for a shorter part of each cycle.",
            0, 1, 0.7),
        num(P::LipTension, "lip.tension", U::Semitones, true,
            "Mistuning of the tube against the lips. At 0 the tube resonates exactly on the note; "
            "an offset weakens and thins the tone (lipping).",
            -2, 2, 0),
        num(P::Brightness, "brightness", U::Ratio, true,
            "Cutoff of the bell: above it the sound radiates instead of being reflected back into "
            "the tube.",
            0, 1, 0.5),
        num(P::Growl, "growl", U::Ratio, true, "Turbulence in the lip opening.", 0, 1, 0),
    },
    common::vibrato_rows<P>(5, 0.05, 0.5),
    common::envelope_rows<P>(false, 0.045, 0.12, 0.88, 0.09));
// Same compile-time check, against BrassParam.
static_assert(follows<P>(kParams));

}  // namespace brass
}  // namespace

EngineDesc brass_desc() {
  // The brass cutoff also follows the note: pow(freq/233, 0.35)·(brightness·2600 + 500). At 233 Hz
  // with the default 0.5, this comes to 1800 Hz.
  EngineDesc d = engine_desc({
      "brass", "Brass", "brass",
      "Forced lip-valve waveguide: lips opening periodically at the note frequency gate mouth "
      "pressure into a one-period waveguide tube; the bell reflects low frequencies and radiates "
      "the rest",
      "A lip-reed instrument. The lips' motion is prescribed at the note frequency instead of "
      "emerging from the lip-tube feedback: a self-oscillating lip model does not hold its pitch "
      "over a usable range, and this engine trades that behaviour for reliable tuning. The valve "
      "nonlinearity (brighter when louder), the tube resonances and the bell are modelled.",
      34, 86, true, kArticulations});
  d.params = param_descs(brass::kParams);
  using params::preset;
  // The "trumpet" brightness of 0.7 lifts that cutoff to 2320 Hz at 233 Hz; the "horn" value of
  // 0.2 lowers it to 1020 Hz.
  d.presets = {
      preset("trumpet", "Bright and direct.", {{"brightness", 0.7}}),
      preset("trombone", "Broad and warm.",
             {{"brightness", 0.42}, {"envelope.attack", 0.06}, {"vibrato.depth", 0.03}}),
      preset("horn", "Mellow, distant.",
             {{"brightness", 0.2}, {"breath", 0.5}, {"envelope.attack", 0.07}, {"vibrato.depth", 0.02}}),
      preset("tuba", "Low and round.",
             {{"brightness", 0.28}, {"envelope.attack", 0.08}, {"breath", 0.65}, {"vibrato.depth", 0}}),
      preset("growl", "Rough, noisy blowing.", {{"growl", 0.7}, {"breath", 0.95}, {"brightness", 0.8}}),
  };
  // The descriptor is returned by value; each call builds its parameter table and presets again.
  return d;
}

}  // namespace tonvel_instruments::engines::winds
