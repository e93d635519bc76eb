/*
 * Small lookups over the engine's read-only JSON values. json_member scans an object's children in
 * order, and the other helpers build on it to pick strings, check arrays of objects and read token
 * counts from a provider answer.
 */
#include "assistant/json_reading.hpp"

#include <algorithm>

namespace tonvel_ui::core {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

std::optional<JsonValue> json_member(JsonValue object, std::string_view key) {
  if (object.kind() != JsonKind::Object) return std::nullopt;
  std::optional<JsonValue> found;
  for (JsonValue member : object.children()) {
    // No break: the scan runs to the end, so for a key given twice the later member wins.
    if (member.key() == key) found = member;
  }
  return found;
}

std::optional<std::string> json_string_member(JsonValue object, std::string_view key) {
  const std::optional<JsonValue> member = json_member(object, key);
  // A string equal to kOutOfRangeNumberText is a replaced number, so it reads as absent.
  if (!member || member->kind() != JsonKind::String || member->text() == kOutOfRangeNumberText) return std::nullopt;
  return std::string(member->text());
}

bool is_list_of_objects(std::optional<JsonValue> value) {
  if (!value || value->kind() != JsonKind::Array) return false;
  const auto elements = value->children();
  return std::all_of(elements.begin(), elements.end(), [](JsonValue v) { return v.kind() == JsonKind::Object; });
}

std::int64_t usage_count(JsonValue answer, std::string_view key) {
  const std::optional<JsonValue> usage = json_member(answer, "usage");
  const std::optional<JsonValue> count = usage ? json_member(*usage, key) : std::nullopt;
  if (!count) return 0;
  // A missing "usage", a missing key or a count read_whole_i64 rejects all give 0.
  return tonvel_base::read_whole_i64(*count).value_or(0);
}

}  // namespace tonvel_ui::core
