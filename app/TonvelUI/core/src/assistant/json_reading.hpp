#pragma once
// Reading JSON text from outside (a provider's answer, tool arguments) with
// nlohmann, without exceptions and with a bound on nesting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tonvel_ui::core {

// The document, or none when the text is not one JSON value (a bare scalar
// allowed) or nests deeper than kMaxJSONDepth.
std::optional<nlohmann::json> read_json(std::string_view text);

// The member under `key` of an object; null for anything else.
const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key);

// The string member under `key`, or none.
std::optional<std::string> json_string_member(const nlohmann::json& object, std::string_view key);

// Whether the value is present and an array of objects only.
bool is_list_of_objects(const nlohmann::json* value);

// A token count of an answer: "usage".<key> when "usage" is an object and
// the count an integer (an integral float counts when exact and in range);
// 0 otherwise.
std::int64_t usage_count(const nlohmann::json& answer, std::string_view key);

}  // namespace tonvel_ui::core
