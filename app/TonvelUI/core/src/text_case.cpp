/*
 * Lowers text. Pure ASCII is folded byte by byte, while any byte at 0x80 or above sends the whole
 * text through ICU's root-locale lower-casing.
 */
#include "tonvel_ui/core/text_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tonvel_ui::core {

std::string lower_case(std::string_view text) {
  std::string out;
  lower_case_into(text, out);
  return out;
}

void lower_case_into(std::string_view text, std::string& out) {
  out.assign(text);
  bool ascii = true;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ascii) return;
  // Converts from the original text, not from the partly lowered out.
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  out.clear();
  s.toUTF8String(out);
}

}  // namespace tonvel_ui::core
