#pragma once
// Low-frequency oscillator shared by the modulation effects, the synthesizer
// voices and the patch instrument.
//
// The phase is in cycles, in [0, 1); the increment is cycles per sample
// (rate in Hz / sample rate). Reading yields the value at the current phase
// and then advances. Each time the phase wraps, the 32-bit xorshift generator
// of core/noise.hpp steps and gives the next sample-and-hold value, so the
// held value changes once per cycle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tonvel_dsp::core {

enum class LfoShape : std::uint8_t {
  Sine = 0,
  Triangle = 1,
  RisingSaw = 2,
  FallingSaw = 3,
  Square = 4,
  SampleHold = 5,
};

class Lfo {
 public:
  // Generator states of the first to fourth Lfo of one owner, so that the
  // sample-and-hold sequences of its channels or voices differ.
  static constexpr std::array<std::uint32_t, 4> kSeeds{0x91D9AC0Cu, 0x3F9350C9u, 0xB57708F3u,
                                                       0xFE3AEC9Fu};

  // Phase 0, increment 0, 48000 Hz, sine, seeded with the first state.
  Lfo();

  // The value at the current phase, then the phase advances by one increment.
  float next() {
    const float v = value();
    advance(increment_);
    return v;
  }

  // The value at the current phase, in [-1, 1]; the phase does not move.
  float value() const;

  // The next `count` values, as that many calls of next() give them, written
  // `stride` floats apart from out[0]. One call per block spares the shape
  // test of every sample.
  void next_block(float* out, std::size_t count, std::size_t stride);

  // The next `count` values of each of the Lfos, frame by frame: value i of
  // lfos[k] at out[i · lfos.size() + k], as next_block of each with a stride
  // of lfos.size() gives them. Four sines (the chorus's voices) advance
  // side by side.
  static void next_blocks(std::span<Lfo> lfos, float* out, std::size_t count);

  // Moves the phase by `cycles` (the synthesizer advances several samples'
  // worth at once). On a wrap the phase keeps its fractional part and the
  // generator steps to a new held value.
  void advance(float cycles);

  // Stores the rate the increment is computed from; the increment itself is
  // left as it is until the next set_rate.
  void set_sample_rate(float sample_rate) { sample_rate_ = sample_rate; }
  float sample_rate() const { return sample_rate_; }

  // increment = max(rate, 0) / sample rate. A NaN rate stops the oscillator;
  // an increment that is not finite is stored as 0 so the phase stays valid.
  void set_rate(float rate_hz);
  void set_increment(float cycles_per_sample);
  float increment() const { return increment_; }

  // Stores the fractional part of `cycles`, plus 1 when it is negative (so
  // -0.25 becomes 0.75). A value that is not finite gives phase 0.
  void set_phase(float cycles);
  float phase() const { return phase_; }

  void set_shape(LfoShape shape) { shape_ = shape; }
  LfoShape shape() const { return shape_; }

  // Sets the generator state and derives the held value from it.
  void seed(std::uint32_t state);
  std::uint32_t state() const { return state_; }
  float held() const { return held_; }
  // Owners that draw the first held value from their own generator.
  void set_held(float held) { held_ = held; }

  // The held value a generator state gives: (s >> 8) / 2^24 · 2 − 1.
  static float held_from(std::uint32_t state);
  // One xorshift32 step (13, 17, 5).
  static std::uint32_t xorshift32(std::uint32_t state);

 private:
  float phase_ = 0.0f;
  float increment_ = 0.0f;
  float sample_rate_ = 48000.0f;
  float held_ = 0.0f;
  std::uint32_t state_ = 0;
  LfoShape shape_ = LfoShape::Sine;
};

// Sets the sample rate of each of an owner's Lfos (at most four) and seeds
// the k-th with Lfo::kSeeds[k], as the owner's constructor and prepare do.
void prepare_lfos(std::span<Lfo> lfos, float sample_rate);

// Restarts a left/right pair of Lfos with one shape and rate: the left at
// phase 0, the right `stereo_phase` degrees ahead.
void start_stereo_lfos(std::span<Lfo, 2> lfos, LfoShape shape, float rate_hz,
                       float stereo_phase);

}  // namespace tonvel_dsp::core
