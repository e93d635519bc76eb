/*
 * Keeps a flat name-to-string dictionary as JSON object text. read_settings_dictionary parses text
 * into the dictionary, settings_dictionary_text writes it back, and with_settings_entry chains the
 * two to set one entry. Text that is not an object of strings reads as empty, so setting an entry
 * on such text drops everything it held.
 */
#include "tonvel_ui/core/assistant/dictionary_setting.hpp"

#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

SettingsDictionary read_settings_dictionary(std::string_view text) {
  const std::optional<JSONValue> value = JSONValue::parse(text);
  const JSONValue::Object* object = value ? value->object() : nullptr;
  if (object == nullptr) return {};
  SettingsDictionary dictionary;
  for (const auto& [name, member] : *object) {
    std::optional<std::string> entry = member.string_value();
    // One non-string member empties the whole result rather than being skipped: {"a":"x","b":1}
    // reads as {}.
    if (!entry) return {};
    dictionary.emplace(name, std::move(*entry));
  }
  return dictionary;
}

std::string settings_dictionary_text(const SettingsDictionary& dictionary) {
  JSONValue::Object object;
  for (const auto& [name, entry] : dictionary) object.emplace(name, entry);
  // Should writing fail, the caller gets "" and not an error.
  return write_json(JSONValue(std::move(object))).value_or("");
}

std::string with_settings_entry(std::string_view text, std::string_view name, std::string_view value) {
  SettingsDictionary dictionary = read_settings_dictionary(text);
  // Replaces an entry of the same name or adds a new one.
  dictionary.insert_or_assign(std::string(name), std::string(value));
  return settings_dictionary_text(dictionary);
}

}  // namespace tonvel_ui::core
