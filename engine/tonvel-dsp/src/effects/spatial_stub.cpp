// Placeholder bodies until the processing lands.
#include "tonvel_dsp/effects/spatial.hpp"

namespace tonvel_dsp::effects::spatial {

// With these empty bodies, prepare, reset, set_param and process leave every sample and setting as
// given, so each effect passes its input through unchanged.
StereoWidth::StereoWidth() = default;
void StereoWidth::prepare(float, uint32_t) {}
void StereoWidth::reset() {}
void StereoWidth::set_param(uint32_t, float) {}
void StereoWidth::process(std::span<float>, std::span<float>) {}

AutoPan::AutoPan() = default;
void AutoPan::prepare(float, uint32_t) {}
void AutoPan::reset() {}
void AutoPan::set_param(uint32_t, float) {}
void AutoPan::process(std::span<float>, std::span<float>) {}
void AutoPan::set_choice(uint32_t, uint32_t) {}

Tremolo::Tremolo() = default;
void Tremolo::prepare(float, uint32_t) {}
void Tremolo::reset() {}
void Tremolo::set_param(uint32_t, float) {}
void Tremolo::process(std::span<float>, std::span<float>) {}
// set_choice ignores every index and choice here, so selecting a shape has no effect.
void Tremolo::set_choice(uint32_t, uint32_t) {}

}  // namespace tonvel_dsp::effects::spatial
