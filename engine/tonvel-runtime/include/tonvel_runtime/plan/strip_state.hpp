#pragma once
// The live state of one mixer strip, shared by the renderer, the engine's
// commands and the meters: settings from the program, live overrides, the
// values lanes drive, and the gains and meter smoothing of the last block.

#include <cstdint>
#include <optional>

#include "tonvel_runtime/plan/strip_id.hpp"

namespace tonvel_runtime::plan {

// A gain at or below this is silence.
inline constexpr float kSilentDb = -144.0f;

struct StripGains {
  float left = 0.0f;
  float right = 0.0f;
};

struct StripState {
  // Track: its number below 256; bus: 256 + its number below 64; master: none
  // (the engine writes the master meter).
  std::optional<std::uint64_t> meter_slot;
  std::optional<float> live_gain_db;
  std::optional<float> live_pan;
  std::optional<float> auto_gain_db;
  std::optional<float> auto_pan;
  StripId strip;
  float gain_db = 0.0f;
  float pan = 0.0f;
  // The linear gains in force at the end of the last block.
  float gain_left = 0.0f;
  float gain_right = 0.0f;
  float mean_square_left = 0.0f;
  float mean_square_right = 0.0f;
  bool is_track = false;
  bool has_pan = false;
  bool mute = false;
  bool solo = false;
  // False until the first block sets the gains without a ramp.
  bool gains_valid = false;
  std::optional<bool> mute_override;
  std::optional<bool> solo_override;

  // The last gains target_gains gave and the settings they came from (by
  // their bits); the settings seldom change from one block to the next, and
  // the gains cost a power, a sine and a cosine.
  struct TargetMemo {
    bool valid = false;
    bool silent = false;
    std::uint32_t gain_db_bits = 0;
    std::uint32_t pan_bits = 0;
    StripGains gains;
  };
  TargetMemo target_memo;

  bool muted() const { return mute_override.value_or(mute); }
  bool soloed() const { return solo_override.value_or(solo); }

  // A lane sets the gain or pan and no live value hides it: the fader then
  // follows the lane without smoothing.
  bool lane_driven() const {
    return (auto_gain_db && !live_gain_db) || (auto_pan && !live_pan);
  }

  // The gain in dB in force: live, else lane, else the program's.
  float effective_gain_db() const {
    return live_gain_db ? *live_gain_db : auto_gain_db ? *auto_gain_db : gain_db;
  }
  // Muted, silenced by another track's solo, or at -144 dB or below.
  bool silent(bool any_solo) const {
    return muted() || (any_solo && is_track && !soloed()) || effective_gain_db() <= kSilentDb;
  }

  // The gains the strip aims at now: 0 when muted, when another track is
  // soloed (`any_solo` and this track not soloed) or at -144 dB or below;
  // otherwise the gain (live, else lane, else program) under the
  // constant-power pan law, -3.01 dB per side at the centre.
  StripGains target_gains(bool any_solo) const;
  // target_gains, computed again only when a setting it depends on changed.
  StripGains remembered_target_gains(bool any_solo);
};

}  // namespace tonvel_runtime::plan
