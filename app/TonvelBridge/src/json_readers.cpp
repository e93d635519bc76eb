/*
 * Adds JSON readers the base library lacks: numbers that accept null as NaN, a strict unsigned
 * 64-bit integer, and a name-to-number map.
 */
#include "tonvel_bridge/json_readers.hpp"

#include <limits>

namespace tonvel_bridge::json {

using tonvel_base::duplicate_field;
using tonvel_base::invalid_type;
using tonvel_base::invalid_value;

Read<double> read_number(JsonValue v) {
  // JSON cannot carry NaN, so a null is read back as NaN instead of being rejected as the wrong
  // type.
  if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
  return tonvel_base::read_f64(v);
}

Read<float> read_float(JsonValue v) {
  if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
  return tonvel_base::read_f32(v);
}

Read<std::uint64_t> read_u64(JsonValue v) {
  switch (v.kind()) {
    // Only the unsigned integer kind is accepted. Signed and big integer kinds count as invalid
    // values, and every other kind is the wrong type.
    case JsonKind::Unsigned: return v.node().unsigned_integer;
    case JsonKind::Integer:
    case JsonKind::BigInteger: return std::unexpected(invalid_value(v, "u64"));
    default: return std::unexpected(invalid_type(v, "u64"));
  }
}

Read<std::map<std::string, double>> read_number_map(JsonValue v) {
  if (v.kind() != JsonKind::Object) return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, double> out;
  for (JsonValue member : v.children()) {
    // Map values go through `read_number`, so a null member becomes NaN.
    auto value = read_number(member);
    if (!value) return std::unexpected(std::move(value.error()));
    // A repeated key is an error rather than overwriting the earlier value.
    if (!out.emplace(std::string(member.key()), *value).second) {
      return std::unexpected(duplicate_field(member.key()));
    }
  }
  return out;
}

}  // namespace tonvel_bridge::json
