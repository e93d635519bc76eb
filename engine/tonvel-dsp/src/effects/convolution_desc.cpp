// Descriptor of the convolution reverb: parameter table and presets. The
// space, decay and brightness shape the synthesised responses and are not
// automatable.

#include "tonvel_dsp/effects/convolution.hpp"

#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::convolution {

EffectDesc Convolution::desc() {
  // The descriptor joins the id, display name, category and description to the parameter list and
  // the presets. The first number after the description is the latency in seconds, which is zero
  // here. Each num row gives name, unit, automatable flag, text, minimum, maximum and default. So
  // decay and brightness are marked non-automatable, and decay runs from 0.25 to 2 around 1.
  // dark_hall lowers high_cut from its default of 16000 Hz to 8000 Hz.
  return effects::desc(
      "convolution", "Convolution Reverb", "space",
      "Zero-latency partitioned convolution with synthetic impulse responses (decaying filtered "
      "noise with early reflections) generated deterministically at prepare time. No recorded "
      "space is bundled.",
      0.0, 0.25,
      {
          ParamDesc::choice("space", {"room", "chamber", "hall", "plate", "cathedral"}, "hall",
                            "Kind of synthetic space. Structural: read when the program is "
                            "compiled."),
          ParamDesc::num("decay", ParamUnit::Scalar, false,
                         "Multiplier of the space's reverberation time. Structural.", 0.25, 2, 1),
          ParamDesc::num("brightness", ParamUnit::Ratio, false,
                         "How long high frequencies ring relative to mids. Structural.", 0, 1, 0.5),
          ParamDesc::num("low_cut", ParamUnit::Hertz, true, "High-pass on the reverberated signal.",
                         20, 1000, 80),
          ParamDesc::num("high_cut", ParamUnit::Hertz, true, "Low-pass on the reverberated signal.",
                         1000, 20000, 16000),
      },
      {
          preset("dark_hall", "Long and soft.",
                 {{"decay", 1.3}, {"brightness", 0.2}, {"high_cut", 8000}}),
          preset("bright_room", "Short and lively.", {{"decay", 0.8}, {"brightness", 0.9}}),
      },
      0);
}

}  // namespace tonvel_dsp::effects::convolution
