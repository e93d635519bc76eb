/*
 * Matches underscored wire keys against camel-case field names, reads whole 64-bit integers that
 * may arrive written with a fraction, and builds failure texts that carry a path of keys and
 * indices. Each path helper puts one step in front of an inner text, so wrapping from the
 * innermost step outward yields the full path, and message drops its leading dot. The detail
 * helpers hand a kind mismatch, a null, a repeat or an absence to the base library's failure
 * texts.
 */
#include "tonvel_ui/core/keyed_json.hpp"

#include <cmath>

#include <fmt/format.h>

namespace tonvel_ui::core::keyed_json {

using tonvel_bridge::json::JsonKind;
using tonvel_base::invalid_type;
using tonvel_base::invalid_value;

// An underscore is dropped and makes the next lower-case ASCII letter upper-case, and each other
// character must equal the field's next one, with the field used up at the end. "sample_rate",
// "sample__rate" and "sampleRate_" all match "sampleRate".
bool key_names(std::string_view wire_key, std::string_view field_name) {
  std::size_t f = 0;
  bool upper = false;
  for (char c : wire_key) {
    if (c == '_') {
      upper = true;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    upper = false;
    if (f == field_name.size() || field_name[f] != c) return false;
    ++f;
  }
  return f == field_name.size();
}

namespace {

// A number written with a fraction that is nonetheless whole: its value.
bool whole_float(JsonValue v, double& out) {
  if (v.kind() != JsonKind::Float) return false;
  out = v.node().number;
  return std::isfinite(out) && std::trunc(out) == out;
}

}  // namespace

// A float is accepted only when finite, whole and in [-2^63, 2^63): 3.0 gives 3, while 3.5 fails.
// Other kinds go to the base reader.
Read<std::int64_t> read_whole_i64(JsonValue v) {
  double d = 0;
  if (whole_float(v, d)) {
    // 2^63 is the first double beyond the range.
    if (d >= -0x1p63 && d < 0x1p63) return static_cast<std::int64_t>(d);
    return std::unexpected(invalid_value(v, "i64"));
  }
  if (v.kind() == JsonKind::Float) return std::unexpected(invalid_value(v, "i64"));
  return tonvel_base::read_i64(v);
}

Read<std::uint64_t> read_whole_u64(JsonValue v) {
  double d = 0;
  if (whole_float(v, d)) {
    // -0.0 passes the test and yields 0.
    if (d >= 0 && d < 0x1p64) return static_cast<std::uint64_t>(d);
    return std::unexpected(invalid_value(v, "u64"));
  }
  if (v.kind() == JsonKind::Float) return std::unexpected(invalid_value(v, "u64"));
  return tonvel_bridge::json::read_u64(v);
}

namespace {

// Example: at_key("a", at_index(2, "bad")) gives "[2]: bad" and then ".a[2]: bad", and message
// makes it "a[2]: bad".
std::string joined(std::string step, std::string inner) {
  if (!inner.empty() && (inner.front() == '.' || inner.front() == '[')) return step + inner;
  return step + ": " + inner;
}

}  // namespace

std::string at_key(std::string_view key, std::string inner) { return joined("." + std::string(key), std::move(inner)); }

std::string at_index(std::size_t index, std::string inner) {
  return joined(fmt::format("[{}]", index), std::move(inner));
}

std::string message(std::string failure) {
  if (!failure.empty() && failure.front() == '.') failure.erase(0, 1);
  return failure;
}

namespace detail {

std::string not_an_object(JsonValue v, std::string_view name) {
  return invalid_type(v, fmt::format("struct {}", name));
}

std::string null_for_required(JsonValue v) { return invalid_type(v, "a value"); }

std::string repeated(std::string_view field_name) { return tonvel_base::duplicate_field(field_name); }

std::string missing(std::string_view field_name) { return tonvel_base::missing_field(field_name); }

}  // namespace detail

}  // namespace tonvel_ui::core::keyed_json
