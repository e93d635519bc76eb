#pragma once
// The bridge's strict readers of the library's documents, on top of the
// engine's own (tonvel_base/json_read.hpp): every record of the bridge is
// a table of required_field / optional_field rows read with read_record, so
// unknown keys are ignored, repeated keys and missing required keys fail,
// and the messages are the engine readers' own.
//
// The library writes null for a number that is not finite. A required
// number field therefore reads null as NaN (one odd value must not make a
// whole compile result unreadable); an optional field keeps null = absent,
// which optional_field decides before the value is read.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "tonvel_base/json_read.hpp"

namespace tonvel_bridge::json {

using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using tonvel_base::optional_field;
using tonvel_base::read_bool;
using tonvel_base::read_i64;
using tonvel_base::read_list;
using tonvel_base::read_record;
using tonvel_base::read_string;
using tonvel_base::required_field;

template <typename T>
using Read = std::expected<T, std::string>;

// A 64-bit float; null reads as NaN.
[[nodiscard]] Read<double> read_number(JsonValue v);

// A 32-bit float (rounded from the 64-bit value); null reads as NaN.
[[nodiscard]] Read<float> read_float(JsonValue v);

// An unsigned 64-bit integer: negative, fractional and too large values fail.
[[nodiscard]] Read<std::uint64_t> read_u64(JsonValue v);

// An object of numbers by name (null values read as NaN); a repeated name
// fails like a repeated field.
[[nodiscard]] Read<std::map<std::string, double>> read_number_map(JsonValue v);

// A value that may be the JSON null (an optional answer): null is absent.
template <auto ReadValue>
[[nodiscard]] auto read_nullable(JsonValue v) -> Read<std::optional<typename decltype(ReadValue(v))::value_type>> {
  if (v.is_null()) return std::nullopt;
  auto value = ReadValue(v);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional(std::move(*value));
}

}  // namespace tonvel_bridge::json
