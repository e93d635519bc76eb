#pragma once
// The attack-decay-sustain-release envelope of every voice. Times are in
// seconds, the output is a gain in [0, 1]. The attack is a straight line to 1;
// decay and release are exponential, each covering 60 dB in its time.

#include <cstddef>
#include <cstdint>

#include "tonvel_dsp/core/lanes.hpp"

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

// Envelopes side by side, one per lane of any lane type of lanes.hpp, each
// stepping exactly as Adsr::next: every lane computes the update of each
// stage and keeps the one its own stage selects, so that voices in different
// stages share one pass without a branch per voice and sample. Lanes loaded
// with nothing stay idle at 0.
template <class V>
struct AdsrLanesOf {
  using M = core::MaskOf<V>;
  V attack_step{}, decay_multiplier{}, release_multiplier{}, sustain{}, level{}, offset{};
  M stage{};  // Adsr's stage numbers

  void load(const Adsr& e, std::size_t j) {
    attack_step[j] = e.attack_step;
    decay_multiplier[j] = e.decay_multiplier;
    release_multiplier[j] = e.release_multiplier;
    sustain[j] = e.sustain;
    level[j] = e.level;
    offset[j] = e.offset;
    stage[j] = e.stage;
  }

  // What next changes, back into e from lane j.
  void store(Adsr& e, std::size_t j) const {
    e.level = level[j];
    e.offset = offset[j];
    e.stage = static_cast<uint8_t>(stage[j]);
  }

  [[gnu::always_inline]] void next(V& out) {
    using core::keep_where;
    using core::take_where;
    V one, decay_floor, release_floor;
    core::splat(one, 1.0f);
    core::splat(decay_floor, 0.00001f);
    core::splat(release_floor, 0.0001f);
    const M attack = stage == Adsr::kAttack;
    const M decay = stage == Adsr::kDecay;
    const M held = stage == Adsr::kSustain;
    const M release = stage > Adsr::kSustain;
    V attacked = level + attack_step;
    const V decayed_offset = offset * decay_multiplier;
    const V decayed = sustain + decayed_offset;
    const V released = level * release_multiplier;
    // Each stage's end, by one comparison of a value that only the lanes in
    // that stage can pass: GCC 12 builds the AND of two comparisons lane by
    // lane for AVX-512 and AVX2 once a helper is inlined into such code.
    keep_where(attacked, attack);
    const M attack_done = attacked >= one;
    V decay_test = one;
    take_where(decay_test, decayed_offset, decay);
    const M decay_done = decay_test < decay_floor;
    V release_test = one;
    take_where(release_test, released, release);
    const M release_done = release_test < release_floor;
    // Idle lanes keep their level. (In this order the blends stay vector
    // code for every width.)
    take_where(level, attacked, attack);
    take_where(level, decayed, decay);
    take_where(level, sustain, held);
    take_where(level, released, release);
    take_where(level, one, attack_done);
    take_where(level, sustain, decay_done);
    keep_where(level, ~release_done);
    take_where(offset, one - sustain, attack_done);
    take_where(offset, decayed_offset, decay);
    // A finished attack or decay moves on to the next stage (a mask is -1
    // where it holds); a finished release goes idle.
    stage -= attack_done;
    stage -= decay_done;
    stage &= ~release_done;
    out = level;
  }
};

}  // namespace tonvel_dsp::env
