#pragma once
// A small JSON reader that remembers where each value ends, for the package
// files whose errors name a line and a column ("missing field `x` at line 3
// column 1"). Objects keep their members in document order, repeated keys
// included, so readers can refuse or accept them as their file's rule says.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tonvel_pkg::json {

// 1-based; columns count characters.
struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

struct Value {
  enum class Kind : unsigned char { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  // The number's text as written, for messages.
  std::string number;
  std::string text;
  std::vector<Value> elements;
  std::vector<std::pair<std::string, Value>> members;
  // Where the value's last character is (the closing bracket of a container).
  Position end;
  // For object members: where the key's closing quote is.
  Position key_end;
};

// The error carries its position already: "{} at line {} column {}".
[[nodiscard]] std::expected<Value, std::string> parse(std::string_view text);

std::string at(std::string_view message, Position p);

// "string \"abc\"", "number `5`", "boolean `true`", "null", "sequence", "map".
std::string found_text(const Value& v);

// "invalid type: <found>, expected <expected>" at the value's end.
std::unexpected<std::string> invalid_type(const Value& v, std::string_view expected);

// The text of a string value, else invalid_type "a string".
[[nodiscard]] std::expected<std::string, std::string> read_text(const Value& v);

// A key a record reads from an object.
struct Key {
  std::string_view name;
  bool required;
};

// The members of `object` (which must be an object) named by `keys`, in the
// order of `keys`, null where an optional key is absent. Other keys are
// ignored. A key given twice is "duplicate field `x`" at the second key; a
// required key that is absent is "missing field `x`" at the object's end.
[[nodiscard]] std::expected<std::vector<const Value*>, std::string> members_of(const Value& object,
                                                                               std::span<const Key> keys);

}  // namespace tonvel_pkg::json
