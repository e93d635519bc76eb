#pragma once
// The attack-decay-sustain-release envelope of every voice. Times are in
// seconds, the output is a gain in [0, 1]. The attack is a straight line to 1;
// decay and release are exponential, each covering 60 dB in its time.

#include <cstdint>

namespace tonvel_dsp::env {

struct Adsr {
  static constexpr uint8_t kIdle = 0;
  static constexpr uint8_t kAttack = 1;
  static constexpr uint8_t kDecay = 2;
  static constexpr uint8_t kSustain = 3;
  static constexpr uint8_t kRelease = 4;  // any stage above 3 behaves as release

  float sample_rate = 48000.0f;
  float attack_step = 1.0f;          // level added per sample during attack
  float decay_multiplier = 0.0f;     // per-sample factor of the offset above sustain
  float release_multiplier = 0.0f;   // per-sample factor of the level in release
  float sustain = 0.7f;
  float level = 0.0f;
  float offset = 0.0f;               // distance above sustain during decay
  uint8_t stage = kIdle;

  // Attack 5 ms, decay 100 ms, sustain 0.7, release 200 ms, idle at 0.
  explicit Adsr(float rate);
  Adsr() : Adsr(48000.0f) {}

  // Times in seconds (negative counts as 0, and every time lasts at least one
  // sample); sustain is clamped to [0, 1]. Stage, level and offset are kept.
  void set(float attack, float decay, float sustain_level, float release_time);

  void reset() {
    level = 0.0f;
    stage = kIdle;
  }
  // Starts the attack from the current level.
  void trigger() { stage = kAttack; }
  // Starts the release; an idle envelope stays idle.
  void release() {
    if (stage != kIdle) stage = kRelease;
  }
  bool idle() const { return stage == kIdle; }

  float next() {
    switch (stage) {
      case kIdle:
        break;
      case kAttack:
        level = level + attack_step;
        if (level >= 1.0f) {
          level = 1.0f;
          offset = 1.0f - sustain;
          stage = kDecay;
        }
        break;
      case kDecay:
        offset = offset * decay_multiplier;
        level = sustain + offset;
        if (offset < 0.00001f) {
          level = sustain;
          stage = kSustain;
        }
        break;
      case kSustain:
        level = sustain;
        break;
      default:
        level = level * release_multiplier;
        if (level < 0.0001f) {
          level = 0.0f;
          stage = kIdle;
        }
        break;
    }
    return level;
  }
};

}  // namespace tonvel_dsp::env
