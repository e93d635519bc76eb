#pragma once
// A JSON value as the assistant passes it around: tool schemas, tool
// arguments, and the content blocks a provider answered with. Every number
// is a double; objects are maps, so key order carries no meaning and two
// values are equal when they hold the same data (1 == 1.0).
//
// Values are read by nlohmann (never throwing) and written by the one JSON
// writer of the assistant (json_writer.hpp).

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

  // The value of a document read by nlohmann: true and false stay Booleans,
  // every number (integer, unsigned or float) becomes a double, null and a
  // discarded value become null.
  static JSONValue from_json(const nlohmann::json& json);
  // JSON text (a bare scalar at the top allowed) read as UTF-8; none when it
  // is not JSON or nests deeper than kMaxJSONDepth.
  static std::optional<JSONValue> parse(std::string_view text);

  // The compact text of the value (json_writer.hpp); "null" when the value
  // holds a number the writer refuses.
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

}  // namespace tonvel_ui::core
