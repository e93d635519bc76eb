#pragma once
// The studio's edits of a compiled composition (overrides) and its few
// settings, with their two JSON documents: "studio.json" in the package, and
// the overrides document sent with every compile. The overrides records, and
// their reader and writer, are the engine's own (tonvel_ir::overrides).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/overrides/overrides.hpp"
#include "tonvel_project/project_error.hpp"

namespace tonvel_project {

struct StudioState {
  tonvel_ir::overrides::Overrides overrides;
  std::optional<double> loop_start;  // seconds
  std::optional<double> loop_end;    // seconds
  bool loop_enabled = false;
  bool metronome = false;
  std::map<std::string, std::int64_t> track_colors;  // palette index per track
  std::map<std::string, double> track_heights;       // lane height in points
  friend bool operator==(const StudioState&, const StudioState&) = default;
};

// The overrides document, compact. Fails when a value is not finite.
[[nodiscard]] std::expected<std::string, EncodingError> encode_overrides(
    const tonvel_ir::overrides::Overrides& overrides);

// "studio.json", pretty-printed with sorted keys. Fails when a value is not
// finite; nothing is produced then.
[[nodiscard]] std::expected<std::string, EncodingError> encode_studio_state(const StudioState& state);

struct DecodedStudio {
  StudioState state;
  // One per studio edit left out because one of its times has a zero
  // denominator or no reduced form, which the engine would refuse (the rest
  // of the file is kept).
  std::vector<std::string> warnings;
};

// Reads "studio.json". Fails as a whole (with the reason) on a missing
// required key or a value of the wrong type.
[[nodiscard]] std::expected<DecodedStudio, std::string> decode_studio_state(std::string_view bytes);

}  // namespace tonvel_project
