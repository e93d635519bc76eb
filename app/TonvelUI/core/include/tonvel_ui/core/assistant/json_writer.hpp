#pragma once
// The one JSON writer of the assistant: the text of a JSONValue, both
// providers' request bodies and every tool result go through it, so that
// equal values always leave as equal bytes.
//
// - compact: no space and no line break;
// - object keys sorted by their UTF-8 bytes, at every level;
// - "/" written as "\/"; quote, backslash and control characters escaped;
//   other characters written as they are (ill-formed UTF-8 in a string is
//   repaired with U+FFFD rather than sent);
// - a number that is integral with a magnitude below 1e15 is written as an
//   integer (3.0 → 3, -0.0 → 0), any other in its shortest round-trip text
//   (2.5, 1e+15);
// - a number that is not finite has no JSON form: the write fails.

#include <expected>
#include <string>

#include "tonvel_ui/core/assistant/json_value.hpp"

namespace tonvel_ui::core {

struct JSONWriteError {
  std::string text;

  bool operator==(const JSONWriteError&) const = default;
};

// The message of a failed write.
inline constexpr const char* kJSONWriteErrorText = "A value could not be written as JSON: a number is not finite.";

std::expected<std::string, JSONWriteError> write_json(const JSONValue& value);

}  // namespace tonvel_ui::core
