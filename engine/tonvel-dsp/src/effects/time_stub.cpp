// Placeholder bodies until the processing lands.
#include "tonvel_dsp/effects/time.hpp"

namespace tonvel_dsp::effects::time {

// Delay's methods ignore their arguments. process leaves both channels as they were passed in,
// set_param and set_choice change nothing, and tail_seconds reports no tail.
Delay::Delay() = default;
void Delay::prepare(float, uint32_t) {}
void Delay::reset() {}
void Delay::set_param(uint32_t, float) {}
void Delay::process(std::span<float>, std::span<float>) {}
void Delay::set_choice(uint32_t, uint32_t) {}
float Delay::tail_seconds() const { return 0.0f; }

// Chorus likewise returns from every call without touching state or audio.
Chorus::Chorus() = default;
void Chorus::prepare(float, uint32_t) {}
void Chorus::reset() {}
void Chorus::set_param(uint32_t, float) {}
void Chorus::process(std::span<float>, std::span<float>) {}

Flanger::Flanger() = default;
void Flanger::prepare(float, uint32_t) {}
void Flanger::reset() {}
void Flanger::set_param(uint32_t, float) {}
void Flanger::process(std::span<float>, std::span<float>) {}

// Phaser likewise leaves both channels as passed in.
Phaser::Phaser() = default;
void Phaser::prepare(float, uint32_t) {}
void Phaser::reset() {}
void Phaser::set_param(uint32_t, float) {}
void Phaser::process(std::span<float>, std::span<float>) {}

}  // namespace tonvel_dsp::effects::time
