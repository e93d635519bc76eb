/*
 * Holds the instrument lab's user-facing sentences and a title-casing helper.
 */
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"

#include "tonvel_base/utf8.hpp"
#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core::lab_text {

std::string already_defined(std::string_view name) {
  return "The composition already defines an instrument named " + std::string(name) + ". Rename this one first.";
}

std::string saved(std::string_view file_name) { return "Saved " + std::string(file_name) + "."; }

std::string saved_in_project(std::string_view path) {
  return "Saved in the project as " + std::string(path) + ". Save the document to write it to disk.";
}

std::string opened(std::string_view file_name) { return "Opened " + std::string(file_name) + "."; }

std::string inserted(std::string_view name, std::string_view main_file_name) {
  return "Inserted " + std::string(name) + " into " + std::string(main_file_name) +
         ". Use it with: instrument part: " + std::string(name) + " { \u2026 }";
}

// Upper-cases the first character of each word and lower-cases the rest; a word starts after any
// Unicode white space. For example, "plucked STRING" becomes "Plucked String". Each multi-byte
// character is cased as a whole.
std::string capitalized(std::string_view text) {
  std::string out;
  bool word_start = true;
  for (std::string_view character : characters(text)) {
    const bool space = tonvel_base::is_unicode_white_space(tonvel_base::decode_utf8(character, 0).cp);
    if (space) {
      out += character;
    } else {
      out += word_start ? upper_case(character) : lower_case(character);
    }
    word_start = space;
  }
  return out;
}

std::string diagnostic_line(std::string_view code, std::string_view message) {
  return std::string(code) + ": " + std::string(message);
}

}  // namespace tonvel_ui::core::lab_text
