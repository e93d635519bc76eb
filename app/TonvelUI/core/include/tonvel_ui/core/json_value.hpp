#pragma once
// The application's JSON value: data the application builds, keeps,
// compares or sends as JSON (the assistant's tool schemas, tool arguments
// and the content blocks a provider answered with). It owns its data; every
// number is a double; objects are maps, so key order carries no meaning and
// two values are equal when they hold the same data (1 == 1.0).
//
// It is read by the engine's reader and written by the engine's writer, the
// application's one parser and one writer. A document the application only
// reads (a record, an artefact, an answer's fields) is read straight from
// the engine's reader (tonvel_base::JsonDocument and its JsonValue handles,
// with read_record tables); JSONValue holds what outlives the text.
//
// Its text (text(), write_json):
// - compact: no space and no line break;
// - object keys sorted by their UTF-8 bytes, at every level;
// - "/" written as "\/"; quote, backslash and control characters escaped;
//   other characters written as they are (each maximal ill-formed UTF-8
//   subpart of a string is repaired to one U+FFFD rather than sent);
// - a number that is integral with a magnitude below 1e15 is written as an
//   integer (3.0 → 3, -0.0 → 0), any other in its shortest round-trip text
//   (2.5, 1e+15);
// - a number that is not finite has no JSON form: the write fails.

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tonvel_base/json_read.hpp"

namespace tonvel_ui::core {

class JSONValue {
 public:
  struct Null {
    bool operator==(const Null&) const = default;
  };
  using Array = std::vector<JSONValue>;
  // std::less<> orders keys by their UTF-8 bytes, the order the writer uses.
  using Object = std::map<std::string, JSONValue, std::less<>>;
  using Storage = std::variant<Null, bool, double, std::string, Array, Object>;

  JSONValue() = default;
  JSONValue(std::nullptr_t) {}
  JSONValue(bool b) : value_(b) {}
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
  JSONValue(T number) : value_(static_cast<double>(number)) {}
  JSONValue(const char* s) : value_(std::string(s)) {}
  JSONValue(std::string_view s) : value_(std::string(s)) {}
  JSONValue(std::string s) : value_(std::move(s)) {}
  JSONValue(Array a) : value_(std::move(a)) {}
  JSONValue(Object o) : value_(std::move(o)) {}

  // A value of a document read by the engine's reader (read_json_document):
  // true and false stay Booleans, every number (integer, unsigned, float or
  // beyond 64 bits) becomes a double, and of a key given twice the last
  // value counts.
  static JSONValue from(tonvel_base::JsonValue v);
  // JSON text (a bare scalar at the top allowed) read as UTF-8; none when it
  // is not JSON or nests deeper than kMaxJSONDepth.
  static std::optional<JSONValue> parse(std::string_view text);

  // The compact text of the value (write_json); "null" when the value holds
  // a number the writer refuses.
  std::string text() const;

  bool is_null() const { return std::holds_alternative<Null>(value_); }
  std::optional<bool> bool_value() const;
  std::optional<std::string> string_value() const;
  std::optional<double> number_value() const;
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Object* object() const { return std::get_if<Object>(&value_); }
  // The member under `key` of an object; none when absent or when this is
  // not an object.
  const JSONValue* member(std::string_view key) const;

  const Storage& storage() const { return value_; }

  bool operator==(const JSONValue&) const = default;

 private:
  Storage value_;
};

// Documents nesting deeper than this are refused when read. The reader
// itself is iterative, but converting, writing and destroying a value
// recurse once per level, and an answer comes from a server we do not
// control; real requests and answers nest a few levels.
inline constexpr int kMaxJSONDepth = 512;

// The document of a JSON text read by the engine's reader, or none when the
// text is not one JSON value (a bare scalar allowed) or nests deeper than
// kMaxJSONDepth.
std::optional<tonvel_base::JsonDocument> read_json_document(std::string_view text);

struct JSONWriteError {
  std::string text;

  bool operator==(const JSONWriteError&) const = default;
};

// The message of a failed write.
inline constexpr const char* kJSONWriteErrorText = "A value could not be written as JSON: a number is not finite.";

[[nodiscard]] std::expected<std::string, JSONWriteError> write_json(const JSONValue& value);

}  // namespace tonvel_ui::core
