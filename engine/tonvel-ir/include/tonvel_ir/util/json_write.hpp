#pragma once
// Pieces of hand-written JSON output shared by the engine's document writers.
// They append to a string and never throw on odd input: titles and names copy
// source bytes unchanged, invalid UTF-8 included, and those bytes are written
// through as they are.

#include <string>
#include <string_view>

namespace tonvel_ir::util {

// Appends `s` as a JSON string with its quotes. Escapes \" \\ \b \f \n \r \t;
// other control characters as \u00xx in lower case; every other byte raw.
void append_json_string(std::string& out, std::string_view s);

// Appends a 64-bit float in the JSON number form of json_number_text.
void append_json_number(std::string& out, double v);

// Appends "true" or "false".
inline void append_json_bool(std::string& out, bool v) { out += v ? "true" : "false"; }

}  // namespace tonvel_ir::util
