/*
 * Converts JSON parsed by read_json into the JSONValue variant and reads it back out. parse reads
 * the text, then from_json walks the tree recursively. text writes the value through write_json.
 * Each typed accessor returns none when the variant holds another kind.
 */
#include "tonvel_ui/core/assistant/json_value.hpp"

#include "assistant/json_reading.hpp"
#include "tonvel_ui/core/assistant/json_writer.hpp"

namespace tonvel_ui::core {

JSONValue JSONValue::from_json(const nlohmann::json& json) {
  using Type = nlohmann::json::value_t;
  switch (json.type()) {
    case Type::boolean: return JSONValue(json.get<bool>());
    // All three numeric kinds become a double, so integers above 2^53 in magnitude may lose
    // exactness.
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float: return JSONValue(json.get<double>());
    case Type::string: return JSONValue(json.get_ref<const std::string&>());
    case Type::array: {
      Array elements;
      elements.reserve(json.size());
      for (const auto& element : json) elements.push_back(from_json(element));
      return JSONValue(std::move(elements));
    }
    case Type::object: {
      Object members;
      // The keys nlohmann gives for an object are already distinct, so emplace drops none.
      for (const auto& [key, member] : json.items()) members.emplace(key, from_json(member));
      return JSONValue(std::move(members));
    }
    case Type::null:
    case Type::binary:
    // These kinds break out of the switch to a default-constructed JSONValue.
    case Type::discarded: break;
  }
  return JSONValue();
}

std::optional<JSONValue> JSONValue::parse(std::string_view text) {
  auto json = read_json(text);
  if (!json) return std::nullopt;
  return from_json(*json);
}

std::string JSONValue::text() const {
  auto written = write_json(*this);
  // Falls back to "null" when writing fails, as it does for a NaN or infinite number.
  return written ? std::move(*written) : std::string("null");
}

std::optional<bool> JSONValue::bool_value() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  return std::nullopt;
}

std::optional<std::string> JSONValue::string_value() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  return std::nullopt;
}

std::optional<double> JSONValue::number_value() const {
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  return std::nullopt;
}

const JSONValue* JSONValue::member(std::string_view key) const {
  const Object* members = object();
  if (members == nullptr) return nullptr;
  auto it = members->find(key);
  // A pointer into this value's own members; null for a non-object or an absent key.
  return it == members->end() ? nullptr : &it->second;
}

}  // namespace tonvel_ui::core
