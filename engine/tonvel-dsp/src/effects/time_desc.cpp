// Descriptors of the delay, chorus, flanger and phaser: parameter tables and
// presets. Pure data; the registry lists them and the factory applies their
// defaults.

#include "tonvel_dsp/effects/time.hpp"

#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::time {

// The delay's rows use the argument order that param_descs also uses: name, unit, whether it can
// be automated, doc, minimum, maximum and default. A preset sets only the parameters it lists.
// "slap" sets feedback to 0, so no delayed signal is fed back.
EffectDesc Delay::desc() {
  // Both cuts sit in the feedback path. "dub" narrows it to 200–2500 Hz, where "echo" keeps the 20
  // Hz default and cuts at 6000 Hz.
  return effects::desc(
      "delay", "Delay", "time",
      "Stereo or ping-pong delay with filtered feedback. A musical duration given as `time` is "
      "converted at the tempo in effect at position 0.",
      0.0, 0.3,
      {
          ParamDesc::num("time", ParamUnit::Seconds, true, "Delay time of each repeat.", 0.001, 4,
                         0.25),
          ParamDesc::num("feedback", ParamUnit::Ratio, true,
                         "Fraction of the delayed signal fed back.", 0, 0.95, 0.35),
          ParamDesc::choice("mode", {"stereo", "ping_pong"}, "stereo",
                            "Independent channels, or repeats alternating left and right."),
          ParamDesc::num("low_cut", ParamUnit::Hertz, true, "High-pass in the feedback path.", 20,
                         2000, 20),
          ParamDesc::num("high_cut", ParamUnit::Hertz, true, "Low-pass in the feedback path.", 500,
                         20000, 12000),
      },
      {
          preset("slap", "Single short echo.", {{"time", 0.09}, {"feedback", 0}}),
          preset("echo", "Classic repeats.", {{"time", 0.33}, {"feedback", 0.45}, {"high_cut", 6000}}),
          preset("dub", "Long dark feedback.",
                 {{"time", 0.5}, {"feedback", 0.7}, {"high_cut", 2500}, {"low_cut", 200}}),
      },
      0);
}

// Chorus feedback defaults to 0, so the default chorus has no regeneration. By the row docs, the
// default delay swings 0.012 ± 0.003 s, that is, between 0.009 and 0.015 s.
EffectDesc Chorus::desc() {
  return effects::desc(
      "chorus", "Chorus", "modulation",
      "Two detuned voices per channel from slowly modulated delays; left and right move in "
      "quadrature for width.",
      0.0, 0.5,
      {
          ParamDesc::num("rate", ParamUnit::Hertz, true, "Modulation rate.", 0.01, 10, 0.8),
          ParamDesc::num("depth", ParamUnit::Seconds, true, "Peak deviation of the delay time.", 0,
                         0.01, 0.003),
          ParamDesc::num("delay", ParamUnit::Seconds, true, "Centre delay time.", 0.001, 0.05, 0.012),
          ParamDesc::num("feedback", ParamUnit::Ratio, true, "Fraction of the wet signal fed back.",
                         0, 0.7, 0),
      },
      {
          preset("lush", "Wide and slow.", {{"rate", 0.4}, {"depth", 0.005}, {"delay", 0.018}}),
          preset("shimmer", "Fast and shallow.", {{"rate", 2.5}, {"depth", 0.001}, {"delay", 0.008}}),
      },
      0);
}

// The rows run in the order of the indices that Flanger::set_param switches on: 0 rate, 1 depth, 2
// delay, 3 feedback and 4 stereo_phase. Flanger::process reads at delay + depth × (0…1), so the
// longest read at the range limits is 0.01 + 0.01 = 0.02 s. That is inside the 0.025 s its lines
// hold.
EffectDesc Flanger::desc() {
  // The feedback range of ±0.95 matches the clamp in Flanger::process, so every value the table
  // allows reaches the effect unchanged.
  return effects::desc(
      "flanger", "Flanger", "modulation",
      "Swept comb filter from a short modulated delay with feedback (negative feedback inverts the "
      "comb).",
      0.0, 0.5,
      {
          ParamDesc::num("rate", ParamUnit::Hertz, true, "Sweep rate.", 0.01, 10, 0.25),
          ParamDesc::num("depth", ParamUnit::Seconds, true, "Sweep range of the delay time.", 0,
                         0.01, 0.002),
          ParamDesc::num("delay", ParamUnit::Seconds, true, "Shortest delay time.", 0.0001, 0.01,
                         0.001),
          ParamDesc::num("feedback", ParamUnit::Scalar, true, "Signed feedback amount.", -0.95, 0.95,
                         0.5),
          ParamDesc::num("stereo_phase", ParamUnit::Degrees, true,
                         "Phase offset of the right channel's sweep.", 0, 180, 90),
      },
      {
          preset("jet", "Deep resonant sweep.", {{"rate", 0.1}, {"depth", 0.004}, {"feedback", 0.8}}),
          preset("through_zero_like", "Shallow, inverted.", {{"depth", 0.001}, {"feedback", -0.6}}),
      },
      0);
}

// stages is a Count from 2 to 12, and its doc asks for even values. The default 6 and both presets
// (4 and 8) keep to that.
EffectDesc Phaser::desc() {
  // By the doc, depth 1 spans two octaves either side. At the default centre of 800 Hz, that would
  // take the corner from 200 to 3200 Hz.
  return effects::desc(
      "phaser", "Phaser", "modulation",
      "Swept all-pass chain with feedback. At depth 1 the corner moves two octaves either side of "
      "the centre.",
      0.0, 0.5,
      {
          ParamDesc::num("rate", ParamUnit::Hertz, true, "Sweep rate.", 0.01, 10, 0.4),
          ParamDesc::num("depth", ParamUnit::Ratio, true, "Sweep range (1 = +/- two octaves).", 0, 1,
                         0.7),
          ParamDesc::num("centre", ParamUnit::Hertz, true, "Centre frequency of the sweep.", 100,
                         5000, 800),
          ParamDesc::num("feedback", ParamUnit::Scalar, true, "Signed feedback around the chain.",
                         -0.9, 0.9, 0.4),
          ParamDesc::num("stages", ParamUnit::Count, true,
                         "Number of all-pass stages (even values; two stages per notch).", 2, 12, 6),
          ParamDesc::num("stereo_phase", ParamUnit::Degrees, true,
                         "Phase offset of the right channel's sweep.", 0, 180, 90),
      },
      {
          preset("slow_swirl", "Gentle movement.", {{"rate", 0.15}, {"depth", 0.8}, {"stages", 4}}),
          preset("vibe", "Faster and resonant.", {{"rate", 1.6}, {"feedback", 0.7}, {"stages", 8}}),
      },
      0);
}

}  // namespace tonvel_dsp::effects::time
