/*
 * Describes the kick, snare and hi-hat engines. Each drum has a constexpr ParamRow table inside an
 * anonymous namespace, tied at compile time to its Param enum by a static_assert on follows<P>.
 * Each desc function builds the shared header through engine_desc, turns the table into params and
 * adds named presets that set parameters by their string names. All three are unpitched, span
 * notes 0 to 127 and share the normal and accent articulations.
 */
#include "engines/drums.hpp"

#include "engines/desc_util.hpp"

namespace tonvel_instruments::engines::drums {

// Builds a new vector on each call, so every descriptor owns its own copy.
std::vector<tonvel_ir::music::Articulation> drum_articulations() { return {A::Normal, A::Accent}; }

namespace {
namespace kick {

using P = KickParam;

constexpr ParamRow kParams[] = {
    num(P::Tune, "tune", U::Hertz, true, "Frequency the drum settles on.", 25, 120, 50),
    num(P::Sweep, "sweep", U::Semitones, true, "How far above `tune` the pitch starts.", 0, 60, 26),
    num(P::SweepTime, "sweep.time", U::Seconds, false, "Time constant of the pitch drop.", 0.003,
        0.4, 0.045),
    num(P::Decay, "decay", U::Seconds, true, "Amplitude decay time (60 dB).", 0.03, 3, 0.4),
    num(P::Click, "click", U::Ratio, true, "Level of the beater click.", 0, 1, 0.3),
    num(P::Drive, "drive", U::Ratio, true,
        "Saturation: adds harmonics so the kick reads on small speakers.", 0, 1, 0.2),
};
// Fails the build if follows<P> rejects the table against KickParam.
static_assert(follows<P>(kParams));

}  // namespace kick
}  // namespace

// The preset values stay inside the ranges of kParams; for example, "boom" uses a decay of 1.4 s
// against the 0.03 to 3 s limit.
EngineDesc kick_desc() {
  EngineDesc d = engine_desc({
      "kick", "Kick Drum", "percussion",
      "Sine oscillator with an exponential downward pitch sweep and exponential amplitude decay, "
      "filtered-noise click, tanh drive",
      "A synthesised bass drum. Unpitched: the note number is ignored, `tune` sets the resting "
      "frequency.",
      0, 127, false, drum_articulations()});
  // Parameter descriptors come out in table order, which is the KickParam order.
  d.params = param_descs(kick::kParams);
  using params::preset;
  d.presets = {
      preset("punchy", "Tight, clicky kick.",
             {{"tune", 55}, {"sweep", 30}, {"sweep.time", 0.03}, {"decay", 0.28}, {"click", 0.5},
              {"drive", 0.35}}),
      preset("boom", "Long, low 808-style boom.",
             {{"tune", 42}, {"sweep", 18}, {"sweep.time", 0.06}, {"decay", 1.4}, {"click", 0.1},
              {"drive", 0.1}}),
      preset("acoustic", "Short, with a strong beater.",
             {{"tune", 62}, {"sweep", 14}, {"sweep.time", 0.02}, {"decay", 0.22}, {"click", 0.8},
              {"drive", 0.15}}),
      preset("sub", "Pure sub drop.",
             {{"tune", 36}, {"sweep", 36}, {"sweep.time", 0.09}, {"decay", 0.9}, {"click", 0},
              {"drive", 0}}),
  };
  return d;
}

namespace {
namespace snare {

using P = SnareParam;

// The shell tune runs from 100 to 400 Hz; noise.color sets the wire band-pass centre from 800 to
// 12000 Hz.
constexpr ParamRow kParams[] = {
    num(P::Tune, "tune", U::Hertz, true, "Frequency of the lower shell mode.", 100, 400, 185),
    num(P::Tone, "tone", U::Ratio, true, "Balance of the shell tone against the wires.", 0, 1, 0.5),
    num(P::Snappy, "snappy", U::Ratio, true, "Level of the snare wires.", 0, 1, 0.6),
    num(P::Decay, "decay", U::Seconds, true,
        "Decay time of the wires (60 dB); the shell decays in 60 % of it.", 0.03, 2, 0.2),
    num(P::NoiseColor, "noise.color", U::Hertz, true, "Centre frequency of the wire noise.", 800,
        12000, 4500),
};
// Fails the build if follows<P> rejects the table against SnareParam.
static_assert(follows<P>(kParams));

}  // namespace snare
}  // namespace

EngineDesc snare_desc() {
  EngineDesc d = engine_desc({
      "snare", "Snare Drum", "percussion",
      "Two decaying sinusoids for the shell modes (ratio 1 : 1.78) with a short pitch drop, plus "
      "band-passed white noise for the snare wires",
      "A synthesised snare drum. Unpitched: the note number is ignored.", 0, 127, false,
      drum_articulations()});
  d.params = param_descs(snare::kParams);
  using params::preset;
  // Presets name only the values they change; "brush" leaves tune out and sets tone low so the
  // wires dominate.
  d.presets = {
      preset("tight", "Short and crisp.",
             {{"decay", 0.14}, {"snappy", 0.7}, {"tune", 205}, {"noise.color", 6000}}),
      preset("fat", "Low, long and heavy.",
             {{"decay", 0.4}, {"snappy", 0.55}, {"tune", 150}, {"tone", 0.7}, {"noise.color", 3200}}),
      preset("electro", "808-style: tonal, bright noise.",
             {{"decay", 0.25}, {"snappy", 0.5}, {"tune", 175}, {"tone", 0.75}, {"noise.color", 7500}}),
      preset("brush", "Mostly wires, soft.",
             {{"decay", 0.3}, {"snappy", 0.9}, {"tone", 0.15}, {"noise.color", 3800}}),
  };
  return d;
}

namespace {
namespace hihat {

using P = HiHatParam;

// In render, tune multiplies both the oscillator frequencies and the band centres, and tone maps 0
// to 1 onto a high-pass from 2500 to 9500 Hz. The default 0.6 gives 6700 Hz.
constexpr ParamRow kParams[] = {
    num(P::Decay, "decay", U::Seconds, true,
        "Decay time (60 dB): about 0.07 s closed, 0.5 s open, 2 s and more for a ride or crash.",
        0.01, 6, 0.07),
    num(P::Tune, "tune", U::Scalar, true, "Multiplier of the six oscillator frequencies.", 0.5, 2,
        1),
    num(P::Tone, "tone", U::Ratio, true, "High-pass cutoff: higher is thinner and brighter.", 0, 1,
        0.6),
    num(P::Metal, "metal", U::Ratio, true, "Emphasis of the metallic band-pass resonances.", 0, 1,
        0.6),
};
static_assert(follows<P>(kParams));

}  // namespace hihat
}  // namespace

EngineDesc hihat_desc() {
  // Render decays each voice on its own amplitude, so a new hit never shortens one already
  // sounding.
  EngineDesc d = engine_desc({
      "hihat", "Hi-Hat", "percussion",
      "Six band-limited square oscillators at inharmonic ratios, summed through two band-pass "
      "filters and a high-pass, with an exponential envelope",
      "A synthesised hi-hat or cymbal. Unpitched: the note number is ignored. A new note chokes "
      "nothing by itself: use a short `decay` for closed and a long one for open sounds.",
      0, 127, false, drum_articulations()});
  d.params = param_descs(hihat::kParams);
  using params::preset;
  // "closed" lists no values: the table's default decay of 0.07 s already gives the closed sound.
  d.presets = {
      preset("closed", "Closed hi-hat.", {}),
      preset("open", "Open hi-hat.", {{"decay", 0.55}}),
      preset("pedal", "Pedal chick: very short, darker.", {{"decay", 0.035}, {"tone", 0.4}}),
      preset("ride", "Ride cymbal: long, lower, pingy.",
             {{"decay", 2.6}, {"tune", 0.72}, {"tone", 0.35}, {"metal", 0.9}}),
      preset("crash", "Crash: long and bright.",
             {{"decay", 3.5}, {"tune", 0.9}, {"tone", 0.5}, {"metal", 0.3}}),
  };
  return d;
}

}  // namespace tonvel_instruments::engines::drums
