#include "tonvel_ui/core/assistant/composition_name.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

// A character stays when its first scalar is a letter or a decimal digit,
// or when it is a space or a hyphen.
bool stays_in_composition_name(std::string_view character) {
  if (character == " " || character == "-") return true;
  UChar32 c = -1;
  int32_t i = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
  return c >= 0 && (is_letter_scalar(static_cast<char32_t>(c)) || u_charType(c) == U_DECIMAL_DIGIT_NUMBER);
}

}  // namespace

std::string composition_base_name(std::string_view title) {
  std::string name;
  for (std::string_view character : characters(title)) {
    if (stays_in_composition_name(character)) {
      name.append(character);
    } else {
      name.push_back('-');
    }
  }
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "Composition";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  name.resize(character_prefix_size(name, kMaxCompositionNameCharacters));
  return name;
}

std::string numbered_file_name(std::string_view base, int counter, std::string_view extension) {
  if (counter <= 1) return fmt::format("{}{}", base, extension);
  return fmt::format("{} {}{}", base, counter, extension);
}

}  // namespace tonvel_ui::core
