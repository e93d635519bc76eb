/*
 * Trims text and folds it for search. Trimming removes tabs and Unicode space separators from both
 * ends. Folding lower-cases plain ASCII byte by byte, and for other text strips combining marks,
 * case-folds and recomposes with ICU.
 */
#include "tonvel_ui/core/manual/manual_text.hpp"


#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

// Only a tab or a Unicode space separator counts here, so a line feed or carriage return is not
// trimmed.
bool is_trim_space(char32_t c) {
  return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string_view trim_whitespace(std::string_view text) { return trim_scalars(text, is_trim_space); }

std::string fold_for_search(std::string_view text) {
  bool ascii = true;
  for (char byte : text) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  if (ascii) {
    // ASCII has no marks and folds to lower case byte by byte.
    std::string out(text);
    for (char& byte : out) {
      if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // If ICU cannot supply its normalizers, the text comes back unfolded rather than failing.
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const icu::UnicodeString decomposed = nfd->normalize(source, status);
  icu::UnicodeString unmarked;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    // After canonical decomposition an accented letter is a base letter followed by non-spacing
    // marks, so dropping the marks leaves the base. For example "é" becomes "e" plus U+0301, and
    // only "e" is kept.
    if (u_charType(c) != U_NON_SPACING_MARK) unmarked.append(c);
    i += U16_LENGTH(c);
  }
  unmarked.foldCase(U_FOLD_CASE_DEFAULT);
  // Folding runs after the marks are gone, and the result is recomposed so that equal texts give
  // equal UTF-8 bytes.
  const icu::UnicodeString composed = nfc->normalize(unmarked, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

}  // namespace tonvel_ui::core
