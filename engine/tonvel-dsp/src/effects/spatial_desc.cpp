// Descriptors of the stereo width, auto-pan and tremolo: parameter tables and
// presets.

#include "tonvel_dsp/effects/spatial.hpp"

#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::spatial {

// The row order must match the indices that StereoWidth::set_param tests: 0 is width and 1 is
// mono_below. The wide preset combines a width of 1.5 with a 120 Hz side corner.
EffectDesc StereoWidth::desc() {
  return effects::desc(
      "stereo_width", "Stereo Width", "stereo",
      "Scales the side (L - R) signal: 0 is mono, 1 leaves the image unchanged, 2 doubles the side "
      "level. `mono_below` removes side content under a frequency.",
      0.0, 1.0,
      {
          ParamDesc::num("width", ParamUnit::Scalar, true, "Gain of the side signal.", 0, 2, 1),
          ParamDesc::num("mono_below", ParamUnit::Hertz, true,
                         "Side signal is high-passed at this frequency (0 = off).", 0, 500, 0),
      },
      {
          preset("mono", "Collapse to mono.", {{"width", 0}}),
          preset("wide", "Wider, bass kept centred.", {{"width", 1.5}, {"mono_below", 120}}),
      },
      0);
}

// The rows line up with AutoPan's indices. Rate (0) and depth (1) go through set_param, and shape
// (2) goes through set_choice. Only two shape names are offered here.
EffectDesc AutoPan::desc() {
  return effects::desc(
      "autopan", "Auto Pan", "modulation",
      "Periodic left-right movement with a constant-power balance law. At depth 0 the signal is "
      "unchanged.",
      0.0, 1.0,
      {
          ParamDesc::num("rate", ParamUnit::Hertz, true, "Rate of the movement.", 0.02, 20, 0.5),
          ParamDesc::num("depth", ParamUnit::Ratio, true,
                         "How far the image travels (1 = hard left to hard right).", 0, 1, 1),
          ParamDesc::choice("shape", {"sine", "triangle"}, "sine", "Trajectory of the movement."),
      },
      {
          preset("slow_drift", "Subtle motion.", {{"rate", 0.1}, {"depth", 0.4}}),
      },
      0);
}

// Tremolo reads rate, depth and stereo_phase at indices 0 to 2 through set_param, and shape at
// index 3 through set_choice. The helicopter preset's depth of 1 takes the level down to silence
// once per cycle.
EffectDesc Tremolo::desc() {
  return effects::desc(
      "tremolo", "Tremolo", "modulation",
      "Periodic change of level. The modulator is smoothed over 2 ms so the square shape does not "
      "click.",
      0.0, 1.0,
      {
          ParamDesc::num("rate", ParamUnit::Hertz, true, "Modulation rate.", 0.05, 30, 5),
          ParamDesc::num("depth", ParamUnit::Ratio, true,
                         "Depth: at 1 the level falls to silence once per cycle.", 0, 1, 0.5),
          ParamDesc::num("stereo_phase", ParamUnit::Degrees, true,
                         "Phase offset of the right channel (180 = alternating sides).", 0, 180, 0),
          ParamDesc::choice("shape", {"sine", "triangle", "square"}, "sine",
                            "Waveform of the modulator."),
      },
      {
          preset("vintage", "Amp tremolo.", {{"rate", 5.5}, {"depth", 0.6}}),
          preset("helicopter", "Hard chop.", {{"rate", 9}, {"depth", 1}}),
      },
      0);
}

}  // namespace tonvel_dsp::effects::spatial
