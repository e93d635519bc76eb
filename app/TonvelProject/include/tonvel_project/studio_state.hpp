#pragma once
// The studio's edits of a compiled composition (overrides) and its few
// settings, with their two JSON documents: "studio.json" in the package, and
// the overrides document sent with every compile, which the engine's own
// overrides reader must accept.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_project/project_error.hpp"

namespace tonvel_project {

// An exact number of whole notes, held as given: 1/2 and 2/4 are different
// values (the engine reduces them on reading and treats them alike).
struct RationalValue {
  std::int64_t num = 0;
  std::int64_t den = 1;

  double double_value() const { return static_cast<double>(num) / static_cast<double>(den); }
  friend bool operator==(const RationalValue&, const RationalValue&) = default;
};

struct StripOverride {
  StripOverride() = default;
  explicit StripOverride(std::string strip, std::optional<double> gain_db = std::nullopt,
                         std::optional<double> pan = std::nullopt, std::optional<bool> mute = std::nullopt,
                         std::optional<bool> solo = std::nullopt)
      : strip(std::move(strip)), gain_db(gain_db), pan(pan), mute(mute), solo(solo) {}

  std::string strip;  // a track, a bus, or "master"
  std::optional<double> gain_db;
  std::optional<double> pan;
  std::optional<bool> mute;
  std::optional<bool> solo;

  bool is_empty() const { return !gain_db && !pan && !mute && !solo; }
  friend bool operator==(const StripOverride&, const StripOverride&) = default;
};

struct NoteOverride {
  std::string track;
  std::uint32_t index = 0;
  RationalValue original_start;
  double original_pitch = 0.0;
  std::optional<RationalValue> start;
  std::optional<RationalValue> duration;
  std::optional<double> pitch;
  std::optional<float> velocity;
  bool deleted = false;
  friend bool operator==(const NoteOverride&, const NoteOverride&) = default;
};

struct AddedNote {
  std::string track;
  RationalValue start;
  RationalValue duration;
  double pitch = 0.0;
  float velocity = 0.0f;
  friend bool operator==(const AddedNote&, const AddedNote&) = default;
};

struct Overrides {
  std::vector<StripOverride> strips;
  std::vector<NoteOverride> notes;
  std::vector<AddedNote> added;

  bool is_empty() const { return strips.empty() && notes.empty() && added.empty(); }
  friend bool operator==(const Overrides&, const Overrides&) = default;
};

struct StudioState {
  Overrides overrides;
  std::optional<double> loop_start;  // seconds
  std::optional<double> loop_end;    // seconds
  bool loop_enabled = false;
  bool metronome = false;
  std::map<std::string, std::int64_t> track_colors;  // palette index per track
  std::map<std::string, double> track_heights;       // lane height in points
  friend bool operator==(const StudioState&, const StudioState&) = default;
};

// The overrides document, compact. Fails when a value is not finite.
std::expected<std::string, EncodingError> encode_overrides(const Overrides& overrides);

// "studio.json", pretty-printed with sorted keys. Fails when a value is not
// finite; nothing is produced then.
std::expected<std::string, EncodingError> encode_studio_state(const StudioState& state);

struct DecodedStudio {
  StudioState state;
  // One per studio edit left out because one of its times has a zero
  // denominator, which the engine would refuse (the rest of the file is kept).
  std::vector<std::string> warnings;
};

// Reads "studio.json". Fails as a whole (with the reason) on a missing
// required key or a value of the wrong type.
std::expected<DecodedStudio, std::string> decode_studio_state(std::string_view bytes);

}  // namespace tonvel_project

template <>
struct std::hash<tonvel_project::RationalValue> {
  std::size_t operator()(const tonvel_project::RationalValue& r) const noexcept {
    const std::size_t h = std::hash<std::int64_t>{}(r.num);
    return h ^ (std::hash<std::int64_t>{}(r.den) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
