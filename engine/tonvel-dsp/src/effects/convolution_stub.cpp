// Placeholder bodies until the processing lands.
#include "tonvel_dsp/effects/convolution.hpp"
#include "tonvel_dsp/effects/convolution_convolver.hpp"

namespace tonvel_dsp::effects::convolution {

// Every member here has an empty body or returns zero. process leaves both channels as given,
// parameter and choice calls store nothing, and tail_seconds and partition_size report 0.
Convolution::Convolution() = default;
void Convolution::prepare(float, uint32_t) {}
void Convolution::reset() {}
void Convolution::set_param(uint32_t, float) {}
void Convolution::process(std::span<float>, std::span<float>) {}
void Convolution::set_choice(uint32_t, uint32_t) {}
float Convolution::tail_seconds() const { return 0.0f; }
Convolution::~Convolution() = default;
uint32_t Convolution::partition_size() const { return 0; }

}  // namespace tonvel_dsp::effects::convolution
