/*
 * Implements the loose reads of a compiled program document. Member lookup takes the first
 * matching key of an object. The numeric readers accept only the JSON kinds they can convert and
 * return none for every other kind, including booleans and strings.
 */
#include "program_json.hpp"

#include <cmath>

namespace tonvel_ui::core::program_json {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

std::optional<JsonValue> member(JsonValue object, std::string_view key) {
  if (object.kind() != JsonKind::Object) return std::nullopt;
  // Keys are compared in written order, so for a repeated key the first occurrence wins.
  for (JsonValue m : object.children())
    if (m.key() == key) return m;
  return std::nullopt;
}

std::optional<JsonValue> object_member(JsonValue object, std::string_view key) {
  auto m = member(object, key);
  if (!m || m->kind() != JsonKind::Object) return std::nullopt;
  return m;
}

std::optional<std::int64_t> whole_number(JsonValue v) {
  const auto& n = v.node();
  switch (n.kind) {
    case JsonKind::Integer:
      return n.integer;
    case JsonKind::Unsigned:
      // Unsigned values above INT64_MAX cannot be represented, so for example 2^63 gives none.
      if (n.unsigned_integer <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(n.unsigned_integer);
      return std::nullopt;
    case JsonKind::Float:
      // -2^63 ≤ x < 2^63, both bounds exact in a double.
      if (std::trunc(n.number) == n.number && n.number >= -0x1p63 && n.number < 0x1p63)
        return static_cast<std::int64_t>(n.number);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<double> number(JsonValue v) {
  const auto& n = v.node();
  switch (n.kind) {
    case JsonKind::Integer:
      return static_cast<double>(n.integer);
    case JsonKind::Unsigned:
      return static_cast<double>(n.unsigned_integer);
    case JsonKind::Float:
    // BigInteger keeps its value in the double field, so number returns it, possibly rounded,
    // while whole_number returns none for it through its default case.
    case JsonKind::BigInteger:
      return n.number;
    default:
      return std::nullopt;
  }
}

std::optional<JsonValue> first_track(JsonValue root) {
  const auto tracks = member(root, "tracks");
  // A missing "tracks", one that is not an array, or an empty array gives none.
  if (!tracks || tracks->kind() != JsonKind::Array || tracks->size() == 0) return std::nullopt;
  for (JsonValue track : tracks->children())
    if (track.kind() != JsonKind::Object) return std::nullopt;
  // Every element has passed the object check above, so one non-object element anywhere rejects
  // the whole array rather than only itself.
  return *tracks->children().begin();
}

}  // namespace tonvel_ui::core::program_json
