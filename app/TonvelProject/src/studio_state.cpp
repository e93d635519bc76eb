#include "tonvel_project/studio_state.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "tonvel_base/json_read.hpp"
#include "tonvel_ir/overrides/overrides_json.hpp"
#include "tonvel_project/json_values.hpp"

namespace tonvel_project {
namespace {

using json_values::Json;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using tonvel_ir::overrides::Overrides;
using tonvel_ir::overrides::RationalValue;

// ---- Writing ----------------------------------------------------------------

// The overrides as a value of the package's JSON documents. The engine's
// writer spells them out; the package's files are then printed by the one
// serialiser of the package, whose number spellings are what stored files
// already hold ("0.0001", "1e+16"): a value read back from the engine's text
// is the same double, so it prints as it always did.
std::expected<Json, EncodingError> overrides_value(const Overrides& overrides) {
  auto text = tonvel_ir::overrides::overrides_json(overrides);
  if (!text) return std::unexpected(EncodingError{text.error()});
  return json_values::parse(*text);
}

std::optional<std::string> non_finite(double v, const char* what) {
  if (std::isfinite(v)) return std::nullopt;
  return fmt::format("{} is not a finite number", what);
}

// ---- Reading ----------------------------------------------------------------

// An object from track name to a value read by `Read`. As for every key of
// the file, the last of a repeated name counts.
template <auto Read>
auto read_map(JsonValue v) -> std::expected<std::map<std::string, typename decltype(Read(v))::value_type>,
                                            std::string> {
  if (v.kind() != JsonKind::Object) return std::unexpected(tonvel_base::invalid_type(v, "a map"));
  std::map<std::string_view, JsonValue> last;
  for (JsonValue member : v.children()) last.insert_or_assign(member.key(), member);
  std::map<std::string, typename decltype(Read(v))::value_type> out;
  for (const auto& [track, member] : last) {
    auto value = Read(member);
    if (!value) return std::unexpected(fmt::format("track \"{}\": {}", track, value.error()));
    out.emplace(track, *value);
  }
  return out;
}

// Every key is optional; null reads as the default. The file is read by the
// studio's rules, as its overrides are: the last of a repeated key counts.
constexpr std::array<tonvel_base::JsonField<StudioState>, 7> kStudioFields{
    tonvel_base::optional_field<&StudioState::overrides, tonvel_ir::overrides::read_stored_overrides>("overrides"),
    tonvel_base::optional_field<&StudioState::loop_start, tonvel_base::read_f64>("loopStart"),
    tonvel_base::optional_field<&StudioState::loop_end, tonvel_base::read_f64>("loopEnd"),
    tonvel_base::optional_field<&StudioState::loop_enabled, tonvel_base::read_bool>("loopEnabled"),
    tonvel_base::optional_field<&StudioState::metronome, tonvel_base::read_bool>("metronome"),
    tonvel_base::optional_field<&StudioState::track_colors, read_map<tonvel_base::read_whole_i64>>("trackColors"),
    tonvel_base::optional_field<&StudioState::track_heights, read_map<tonvel_base::read_f64>>("trackHeights"),
};

// The engine refuses a whole overrides document for one time it cannot
// reduce, which would silently drop every studio edit at the next compile;
// such an edit is left out here instead, with a warning.
bool keep_times(const std::string& track, std::initializer_list<const RationalValue*> times,
                std::vector<std::string>& warnings) {
  for (const RationalValue* t : times) {
    if (t && !t->reduced()) {
      warnings.push_back(fmt::format("Skipped a studio edit of track {}: a time {}.", track,
                                     t->den == 0 ? "has a zero denominator" : "is out of range"));
      return false;
    }
  }
  return true;
}

template <typename T>
const T* if_set(const std::optional<T>& v) {
  return v ? &*v : nullptr;
}

std::vector<std::string> drop_unusable_times(Overrides& o) {
  std::vector<std::string> warnings;
  std::erase_if(o.notes, [&](const auto& n) {
    return !keep_times(n.track, {&n.original_start, if_set(n.start), if_set(n.duration)}, warnings);
  });
  std::erase_if(o.added, [&](const auto& a) { return !keep_times(a.track, {&a.start, &a.duration}, warnings); });
  return warnings;
}

}  // namespace

std::expected<std::string, EncodingError> encode_overrides(const Overrides& overrides) {
  auto value = overrides_value(overrides);
  if (!value) return std::unexpected(value.error());
  return json_values::compact(*value);
}

std::expected<std::string, EncodingError> encode_studio_state(const StudioState& s) {
  std::optional<std::string> error;
  auto number = [&error](double v, const char* what) {
    if (!error) error = non_finite(v, what);
    return v;
  };
  Json document{{"loopEnabled", s.loop_enabled},
                {"metronome", s.metronome},
                {"trackColors", Json::object()},
                {"trackHeights", Json::object()}};
  if (s.loop_start) document["loopStart"] = number(*s.loop_start, "the loop start");
  if (s.loop_end) document["loopEnd"] = number(*s.loop_end, "the loop end");
  for (const auto& [track, color] : s.track_colors) document["trackColors"][track] = color;
  for (const auto& [track, height] : s.track_heights) {
    document["trackHeights"][track] = number(height, "a track height");
  }
  if (error) return std::unexpected(EncodingError{*error});
  auto overrides = overrides_value(s.overrides);
  if (!overrides) return std::unexpected(overrides.error());
  document["overrides"] = std::move(*overrides);
  return json_values::pretty(document);
}

std::expected<DecodedStudio, std::string> decode_studio_state(std::string_view bytes) {
  auto document = tonvel_base::JsonDocument::parse(bytes);
  if (!document) return std::unexpected(std::move(document.error()));
  if (document->root().kind() != JsonKind::Object) return std::unexpected("not a JSON object");
  auto state = tonvel_base::read_record(document->root(), "StudioState", kStudioFields,
                                        tonvel_ir::overrides::kStudioFileRules);
  if (!state) return std::unexpected(std::move(state.error()));
  DecodedStudio out;
  out.warnings = drop_unusable_times(state->overrides);
  out.state = std::move(*state);
  return out;
}

}  // namespace tonvel_project
