#pragma once
// The strict side of the engine's JSON readers. A document is parsed once
// into a flat tree that keeps every object member in document order,
// repeated keys included, so records can refuse duplicate fields; then small
// typed readers walk it and fail on the first problem with the readers'
// standard messages:
//   missing field `x` · duplicate field `x` · invalid length 1, expected … ·
//   invalid type: <found>, expected … · invalid value: <found>, expected …
// where <found> renders the offending value as string "abc", integer `5`,
// floating point `1.5`, boolean `true`, null, sequence or map.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ir::util {

enum class JsonKind : std::uint8_t {
  Null,
  Boolean,
  // An integer below zero (held in `integer`).
  Integer,
  // An integer at or above zero (held in `unsigned_integer`).
  Unsigned,
  // A number with a fraction or exponent, or an integer beyond 64 bits.
  Float,
  String,
  Array,
  Object,
};

// One value of a parsed document. Children are linked by index and texts
// live in one pool, so the tree is two flat buffers: building it moves no
// strings around and freeing a deeply nested document needs no recursion.
struct JsonNode {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  // The number, by kind: Integer, Unsigned or Float.
  union {
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer;
    double number;
  };
  // The value of a string, and the key of this value inside its parent
  // object, as ranges of the document's text pool.
  std::uint32_t text_offset = 0;
  std::uint32_t text_size = 0;
  std::uint32_t key_offset = 0;
  std::uint32_t key_size = 0;
  std::uint32_t first_child = kNone;
  std::uint32_t last_child = kNone;
  std::uint32_t next_sibling = kNone;
  // Number of children of an array or object.
  std::uint32_t size = 0;
};

class JsonDocument;

// A handle to one value of a JsonDocument; valid while the document lives.
class JsonValue {
 public:
  JsonValue(const JsonDocument& doc, std::uint32_t index) : doc_(&doc), index_(index) {}

  const JsonNode& node() const;
  JsonKind kind() const { return node().kind; }
  bool is_null() const { return kind() == JsonKind::Null; }
  // The value of a string.
  std::string_view text() const;
  // The key of an object member.
  std::string_view key() const;
  // The elements of an array or members of an object, in document order.
  std::vector<JsonValue> children() const;

 private:
  const JsonDocument* doc_;
  std::uint32_t index_;
};

class JsonDocument {
 public:
  // Parses one JSON text (nothing but white space may follow the value).
  // The error is the parser's description of the first syntax problem.
  static std::expected<JsonDocument, std::string> parse(std::string_view text);

  JsonValue root() const { return JsonValue(*this, 0); }

 private:
  std::vector<JsonNode> nodes_;
  std::string pool_;
  friend class JsonTreeBuilder;
  friend class JsonValue;
};

inline const JsonNode& JsonValue::node() const { return doc_->nodes_[index_]; }

inline std::string_view JsonValue::text() const {
  return std::string_view(doc_->pool_).substr(node().text_offset, node().text_size);
}

inline std::string_view JsonValue::key() const {
  return std::string_view(doc_->pool_).substr(node().key_offset, node().key_size);
}

// The found value as the messages render it: string "abc", integer `5`,
// floating point `1.5`, boolean `true`, null, sequence or map.
std::string json_found_text(JsonValue v);

std::string invalid_type(JsonValue found, std::string_view expected);
std::string invalid_value(JsonValue found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);

// Typed readers. Integers must be integers in range; a float field also takes
// an integer; a 32-bit float is rounded from the 64-bit value.
std::expected<std::int64_t, std::string> read_i64(JsonValue v);
std::expected<std::uint32_t, std::string> read_u32(JsonValue v);
std::expected<double, std::string> read_f64(JsonValue v);
std::expected<float, std::string> read_f32(JsonValue v);
std::expected<bool, std::string> read_bool(JsonValue v);
std::expected<std::string, std::string> read_string(JsonValue v);

// The elements of an array ("invalid type: …, expected a sequence").
std::expected<std::vector<JsonValue>, std::string> read_sequence(JsonValue v);

struct JsonField {
  std::string_view name;
  // A required field must be given; the others default when missing.
  bool required;
};

// Reads a record given as an object of its fields or as an array of them in
// field order. Calls `on_field(field position, value)` for each field given,
// in document order, and stops at its first error. Object form: unknown keys
// are ignored, a repeated key fails with duplicate field, and afterwards the
// first missing required field fails with missing field. Array form: a
// missing required element fails with "invalid length {n}, expected struct
// {name} with {field count} elements"; extra elements with "invalid length
// {n}, expected fewer elements in array". Anything else fails with
// "invalid type: {found}, expected struct {name}".
template <typename OnField>
std::expected<void, std::string> read_record(JsonValue v, std::string_view name,
                                             std::span<const JsonField> fields,
                                             OnField&& on_field);

// Not part of the interface: the non-template half of read_record.
namespace json_read_detail {
struct RecordPlan {
  // For the array form: the values by field position (missing ones absent).
  std::vector<std::pair<std::size_t, JsonValue>> given;
  std::string error;
};
RecordPlan plan_record(JsonValue v, std::string_view name, std::span<const JsonField> fields);
std::string missing_after(std::string_view name, std::span<const JsonField> fields,
                          const std::vector<bool>& seen, bool array_form, std::size_t length);
}  // namespace json_read_detail

template <typename OnField>
std::expected<void, std::string> read_record(JsonValue v, std::string_view name,
                                             std::span<const JsonField> fields,
                                             OnField&& on_field) {
  json_read_detail::RecordPlan plan = json_read_detail::plan_record(v, name, fields);
  if (!plan.error.empty()) return std::unexpected(std::move(plan.error));
  std::vector<bool> seen(fields.size(), false);
  for (const auto& [field, value] : plan.given) {
    if (seen[field]) return std::unexpected(duplicate_field(fields[field].name));
    seen[field] = true;
    std::expected<void, std::string> r = on_field(field, value);
    if (!r) return r;
  }
  bool array_form = v.kind() == JsonKind::Array;
  std::string missing =
      json_read_detail::missing_after(name, fields, seen, array_form, v.node().size);
  if (!missing.empty()) return std::unexpected(std::move(missing));
  return {};
}

}  // namespace tonvel_ir::util
