#include "assistant/json_reading.hpp"

#include <algorithm>

#include "tonvel_project/json_values.hpp"
#include "tonvel_ui/core/assistant/json_value.hpp"

namespace tonvel_ui::core {

std::optional<nlohmann::json> read_json(std::string_view text) {
  using Event = nlohmann::json::parse_event_t;
  bool too_deep = false;
  auto depth_check = [&too_deep](int depth, Event event, nlohmann::json&) {
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJSONDepth) too_deep = true;
    return true;
  };
  nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), depth_check, false);
  if (json.is_discarded() || too_deep) return std::nullopt;
  return json;
}

const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> json_string_member(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* member = json_member(object, key);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

bool is_list_of_objects(const nlohmann::json* value) {
  return value != nullptr && value->is_array() &&
         std::all_of(value->begin(), value->end(), [](const nlohmann::json& v) { return v.is_object(); });
}

std::int64_t usage_count(const nlohmann::json& answer, std::string_view key) {
  const nlohmann::json* usage = json_member(answer, "usage");
  const nlohmann::json* count = usage != nullptr ? json_member(*usage, key) : nullptr;
  return count != nullptr ? tonvel_project::json_values::whole_number(*count).value_or(0) : 0;
}

}  // namespace tonvel_ui::core
