#pragma once
// Reading a compiled program document the way the instrument lab does:
// loosely, by first members and kinds, where a value of the wrong kind
// counts as absent.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tonvel_base/json_read.hpp"

namespace tonvel_ui::core::program_json {

// The first member of an object with that key; none for a missing key or a
// value that is not an object.
std::optional<tonvel_base::JsonValue> member(tonvel_base::JsonValue object, std::string_view key);

// The member when it is an object.
std::optional<tonvel_base::JsonValue> object_member(tonvel_base::JsonValue object, std::string_view key);

// A whole number within the 64-bit range: an integer, or a float without a
// fraction (60.0 counts, 60.5 and true do not).
std::optional<std::int64_t> whole_number(tonvel_base::JsonValue v);

// A JSON number (booleans are not numbers).
std::optional<double> number(tonvel_base::JsonValue v);

// The first track of a program: "tracks" must be a non-empty array whose
// every element is an object.
std::optional<tonvel_base::JsonValue> first_track(tonvel_base::JsonValue root);

}  // namespace tonvel_ui::core::program_json
