// Placeholder bodies until the processing lands.
#include "tonvel_dsp/effects/reverb.hpp"

namespace tonvel_dsp::effects::reverb {

Reverb::Reverb() = default;
void Reverb::prepare(float, uint32_t) {}
void Reverb::reset() {}
void Reverb::set_param(uint32_t, float) {}
void Reverb::process(std::span<float>, std::span<float>) {}
float Reverb::tail_seconds() const { return 0.0f; }

}  // namespace tonvel_dsp::effects::reverb
