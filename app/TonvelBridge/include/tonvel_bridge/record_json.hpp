#pragma once
// The JSON form of the bridge's records, as the bridge writes it: snake_case
// keys (the library's own), members in declaration order, absent optional
// members left out, numbers by the engine's one writer (null where not
// finite, which the readers take back as NaN). A record opts in by declaring
// `void write_json(JsonWriter&, const R&)` in this namespace.

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_bridge {

using tonvel_base::JsonWriter;

// One value: plain kinds directly, lists as arrays, maps as objects, and
// records and enumerations by their own write_json.
template <typename T>
void write_value(JsonWriter& w, const T& value) {
  using namespace hash_detail;
  if constexpr (std::is_same_v<T, bool>) {
    w.boolean(value);
  } else if constexpr (std::is_same_v<T, float>) {
    w.float32(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    w.number(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    w.integer(value);
  } else if constexpr (std::is_integral_v<T>) {
    w.unsigned_integer(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(value);
  } else if constexpr (kIsVector<T>) {
    w.begin_array();
    for (const auto& element : value) write_value(w, element);
    w.end_array();
  } else if constexpr (kIsOptional<T>) {
    if (value) {
      write_value(w, *value);
    } else {
      w.null();
    }
  } else if constexpr (kIsMap<T>) {
    w.begin_object();
    for (const auto& [key, mapped] : value) {
      w.key(key);
      write_value(w, mapped);
    }
    w.end_object();
  } else {
    write_json(w, value);
  }
}

// The record as one compact JSON text.
template <typename T>
std::string json_text(const T& value) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_value(w, value);
  return out;
}

}  // namespace tonvel_bridge
