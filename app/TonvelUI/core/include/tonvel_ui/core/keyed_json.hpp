#pragma once
// The strict reader of the engine's documents that the application decodes
// by field name (the score, the mixing graph): on the bridge's strict
// readers, with the rules those documents are written for.
//   - Records are JSON objects; a wire key names a field after the key
//     rule: every underscore is removed and the letter after it upper-cased
//     ("note_type" names noteType). Unknown keys are ignored; two keys
//     naming one field fail.
//   - Every required field must be present and not null: null never fills
//     a required field. An optional field takes null or absence as none.
//   - Whole numbers may be written with a fraction of zero (2.0) but must
//     be whole and in range; booleans are true or false; texts are strings.
//   - The first failure stops the read, and its message names where it
//     lies: "parts[0].measures[2].voices[0][1].note_type: invalid value: …".
// Rows are the engine readers' JsonField rows (required_field,
// optional_field), named by the field's camel-case name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/json_readers.hpp"

namespace tonvel_ui::core::keyed_json {

using tonvel_bridge::json::JsonValue;
template <typename T>
using Read = tonvel_bridge::json::Read<T>;

// Whether the wire key names the field under the key rule.
bool key_names(std::string_view wire_key, std::string_view field_name);

// A whole number in the signed or unsigned 64-bit range.
[[nodiscard]] Read<std::int64_t> read_whole_i64(JsonValue v);
[[nodiscard]] Read<std::uint64_t> read_whole_u64(JsonValue v);

// `inner` as a failure under the member `key` or the element `index`.
std::string at_key(std::string_view key, std::string inner);
std::string at_index(std::size_t index, std::string inner);
// The message of a failure for a reader: the leading "." of its path gone.
std::string message(std::string failure);

namespace detail {
std::string not_an_object(JsonValue v, std::string_view name);
std::string null_for_required(JsonValue v);
std::string repeated(std::string_view field_name);
std::string missing(std::string_view field_name);
}  // namespace detail

template <typename Record, std::size_t N>
[[nodiscard]] Read<Record> read_record(JsonValue v, std::string_view name,
                                       const std::array<tonvel_base::JsonField<Record>, N>& fields) {
  if (v.kind() != tonvel_bridge::json::JsonKind::Object) return std::unexpected(detail::not_an_object(v, name));
  Record record{};
  std::array<bool, N> seen{};
  std::size_t next = 0;
  for (JsonValue member : v.children()) {
    const std::string_view key = member.key();
    // Writers follow the table's order: the row after the last one found is
    // tried first.
    std::size_t f = N;
    if (next < N && key_names(key, fields[next].name)) {
      f = next;
    } else {
      for (std::size_t i = 0; i < N; ++i) {
        if (key_names(key, fields[i].name)) {
          f = i;
          break;
        }
      }
    }
    if (f == N) continue;
    next = f + 1;
    if (seen[f]) return std::unexpected(at_key(key, detail::repeated(fields[f].name)));
    seen[f] = true;
    if (fields[f].required && member.is_null()) return std::unexpected(at_key(key, detail::null_for_required(member)));
    if (auto read = fields[f].read(member, record); !read) return std::unexpected(at_key(key, std::move(read.error())));
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) return std::unexpected(detail::missing(fields[i].name));
  }
  return record;
}

// The elements of an array, each read by `ReadElement`.
template <auto ReadElement>
[[nodiscard]] auto read_list(JsonValue v) -> Read<std::vector<typename decltype(ReadElement(v))::value_type>> {
  auto elements = tonvel_base::read_sequence(v);
  if (!elements) return std::unexpected(std::move(elements.error()));
  std::vector<typename decltype(ReadElement(v))::value_type> out;
  out.reserve(elements->size());
  std::size_t i = 0;
  for (JsonValue e : *elements) {
    auto item = ReadElement(e);
    if (!item) return std::unexpected(at_index(i, std::move(item.error())));
    out.push_back(std::move(*item));
    ++i;
  }
  return out;
}

}  // namespace tonvel_ui::core::keyed_json
