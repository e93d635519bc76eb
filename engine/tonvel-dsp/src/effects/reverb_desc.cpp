// Descriptor of the algorithmic reverb: parameter table and presets.

#include "tonvel_dsp/effects/reverb.hpp"

#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::reverb {

// Returns a new descriptor on each call, built only from the literal tables below; it reads no
// object state.
EffectDesc Reverb::desc() {
  // Each parameter row gives a name, a unit, a flag and a description, then a lower bound, an
  // upper bound and a default. For example, decay spans 0.1 to 30 s with a default of 1.8 s.
  // Presets set only some of the parameters. Plate is the only one that sets low_cut (200 Hz), and
  // none sets width. Every preset value lies within its parameter's bounds. A few sit exactly on
  // one: cathedral's size of 1, plate's diffusion of 1 and plate's predelay of 0.
  return effects::desc(
      "reverb", "Reverb", "space",
      "Algorithmic reverberation (8-line feedback delay network). `decay` is the mid-frequency "
      "RT60; `damping` is the frequency above which the tail dies faster.",
      0.0, 0.25,
      {
          ParamDesc::num("decay", ParamUnit::Seconds, true,
                         "Reverberation time (RT60) at mid frequencies.", 0.1, 30, 1.8),
          ParamDesc::num("size", ParamUnit::Ratio, true,
                         "Scale of the delay network: small values give dense, coloured rooms; large "
                         "values give sparse, spacious halls. Changing it while sounding is audible.",
                         0, 1, 0.6),
          ParamDesc::num("damping", ParamUnit::Hertz, true, "Corner of the low-pass inside the loops.",
                         500, 20000, 6000),
          ParamDesc::num("predelay", ParamUnit::Seconds, true,
                         "Delay before the reverberation starts.", 0, 0.25, 0.01),
          ParamDesc::num("diffusion", ParamUnit::Ratio, true,
                         "Smearing of the input by the all-pass chain.", 0, 1, 0.8),
          ParamDesc::num("low_cut", ParamUnit::Hertz, true, "High-pass on the reverberated signal.",
                         20, 1000, 100),
          ParamDesc::num("width", ParamUnit::Ratio, true, "Stereo width of the tail (0 = mono).", 0,
                         1, 1),
      },
      {
          preset("room", "Small live room.",
                 {{"decay", 0.6}, {"size", 0.25}, {"damping", 7000}, {"predelay", 0.005},
                  {"diffusion", 0.7}}),
          preset("chamber", "Echo chamber.",
                 {{"decay", 1.1}, {"size", 0.4}, {"damping", 8000}, {"predelay", 0.01},
                  {"diffusion", 0.75}}),
          preset("hall", "Concert hall.",
                 {{"decay", 2.4}, {"size", 0.75}, {"damping", 6000}, {"predelay", 0.02},
                  {"diffusion", 0.8}}),
          preset("plate", "Bright, dense plate.",
                 {{"decay", 1.6}, {"size", 0.45}, {"damping", 12000}, {"predelay", 0},
                  {"diffusion", 1}, {"low_cut", 200}}),
          preset("cathedral", "Very long, dark.",
                 {{"decay", 6.5}, {"size", 1}, {"damping", 4500}, {"predelay", 0.04},
                  {"diffusion", 0.9}}),
      },
      0);
}

}  // namespace tonvel_dsp::effects::reverb
