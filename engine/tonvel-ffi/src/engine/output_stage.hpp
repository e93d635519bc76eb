#pragma once
// What the engine handle does to the processor's output before the device
// gets it: the monitor gain, moved to its target over one callback so a
// change never clicks, and a hard clip that counts the frames it touched.
// Audio thread: no allocation, no lock.

#include <cstdint>

namespace tonvel_ffi::engine {

// Ramps from `current` to `target` across the frames (the last frame gets
// the target) and leaves `current` at the target. Unity gain already
// reached leaves the samples untouched.
void apply_monitor_gain(float target, float& current, float* left, float* right, std::uint32_t frames);

// Clamps both samples of every frame with a sample beyond [-1, 1]; answers
// the number of such frames. NaN samples stay NaN.
std::uint64_t clip_frames(float* left, float* right, std::uint32_t frames);

}  // namespace tonvel_ffi::engine
