#pragma once
// The assistant's dictionary settings ("assistantBaseURL",
// "assistantModels", "assistantConsent"): each stored as one string, the
// JSON text of an object whose values are all strings. Text that is not such
// an object (the empty default included) reads as an empty dictionary, and
// writing replaces the whole text.

#include <map>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

using SettingsDictionary = std::map<std::string, std::string, std::less<>>;

// The dictionary in a stored text; empty unless the text is a JSON object
// all of whose members are strings ({"a":"x","b":1} reads as empty).
SettingsDictionary read_settings_dictionary(std::string_view text);

// The text to store for a dictionary, written by the assistant's one JSON
// writer (compact, keys in byte order, "/" as "\/").
std::string settings_dictionary_text(const SettingsDictionary& dictionary);

// The text after setting one member of the dictionary stored in `text`.
std::string with_settings_entry(std::string_view text, std::string_view name, std::string_view value);

}  // namespace tonvel_ui::core
