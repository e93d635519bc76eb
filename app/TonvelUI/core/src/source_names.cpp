/*
 * Classifies text by Unicode properties through ICU: turns a display name into an identifier stem,
 * checks instrument names, tests byte offsets against character boundaries and orders strings by
 * their NFC forms. Text is split by characters(), and each piece is judged by its first code
 * point.
 */
#include "tonvel_ui/core/source_names.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

UChar32 first_scalar(std::string_view character) {
  UChar32 c = -1;
  int32_t i = 0;
  // A malformed UTF-8 sequence yields a negative value, which the callers below count as neither
  // letter nor number.
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
  return c;
}

bool is_letter(std::string_view character) {
  const UChar32 c = first_scalar(character);
  return c >= 0 && is_letter_scalar(static_cast<char32_t>(c));
}

bool is_number(std::string_view character) {
  const UChar32 c = first_scalar(character);
  return c >= 0 && is_number_scalar(static_cast<char32_t>(c));
}

bool is_name_character(std::string_view character) {
  return character == "_" || is_letter(character) || is_number(character);
}

}  // namespace

bool is_letter_scalar(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_number_scalar(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<std::string> source_stem(std::string_view name) {
  std::string out;
  const std::string lowered = lower_case(name);
  // Each character that is not a letter, number or underscore becomes one underscore; "lead vox-2"
  // gives "lead_vox_2".
  for (std::string_view ch : characters(lowered)) {
    if (is_name_character(ch)) {
      out.append(ch);
    } else {
      out.push_back('_');
    }
  }
  if (out.empty()) return std::nullopt;
  const std::vector<std::string_view> chars = characters(out);
  // The stem must begin with a letter, so input such as "2nd" or " bass" yields nothing.
  if (!is_letter(chars.front())) return std::nullopt;
  return out;
}

bool is_instrument_name(std::string_view name) {
  const std::vector<std::string_view> chars = characters(name);
  if (chars.empty() || chars.size() > kMaxInstrumentNameCharacters || !is_letter(chars.front())) return false;
  for (std::string_view ch : chars) {
    if (!is_name_character(ch)) return false;
  }
  return true;
}

// The ends always count; inside the text, only an offset where a character ends does, so in "é!"
// offsets 0, 2 and 3 are boundaries and 1 is not.
bool is_character_boundary(std::string_view text, std::int64_t offset) {
  if (offset < 0 || offset > static_cast<std::int64_t>(text.size())) return false;
  if (offset == 0 || offset == static_cast<std::int64_t>(text.size())) return true;
  std::size_t at = 0;
  for (std::string_view ch : characters(text)) {
    at += ch.size();
    if (static_cast<std::int64_t>(at) == offset) return true;
    if (static_cast<std::int64_t>(at) > offset) return false;
  }
  return false;
}

std::size_t character_count(std::string_view text) { return characters(text).size(); }

bool unicode_less(std::string_view a, std::string_view b) {
  // UTF-8 byte order is code-point order.
  const std::string na = nfc(a);
  const std::string nb = nfc(b);
  // Strings that are equal after normalization are still ordered by their raw bytes, which gives
  // distinct spellings a strict order.
  if (na != nb) return na < nb;
  return a < b;
}

}  // namespace tonvel_ui::core
