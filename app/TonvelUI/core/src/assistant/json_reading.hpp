#pragma once
// Reading the fields of JSON text from outside (a provider's answer, an
// error body) with the engine's reader, with a bound on nesting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_base/json_read.hpp"

namespace tonvel_ui::core {

// What stands for a number beyond the range of a double once the answer
// reader has replaced it (provider_answer.cpp): a string no server sends
// (it begins with a noncharacter), which no reader here takes for a string.
inline constexpr std::string_view kOutOfRangeNumberText = "\xEF\xB7\x90number out of range";

// The member under `key` of an object (of a key given twice, the last);
// none for anything else.
std::optional<tonvel_base::JsonValue> json_member(tonvel_base::JsonValue object, std::string_view key);

// The string member under `key`, or none (also for an out-of-range number,
// which is no string).
std::optional<std::string> json_string_member(tonvel_base::JsonValue object, std::string_view key);

// Whether the value is present and an array of objects only.
bool is_list_of_objects(std::optional<tonvel_base::JsonValue> value);

// A token count of an answer: "usage".<key> when "usage" is an object and
// the count an integer (an integral float counts when exact and in range);
// 0 otherwise.
std::int64_t usage_count(tonvel_base::JsonValue answer, std::string_view key);

}  // namespace tonvel_ui::core
