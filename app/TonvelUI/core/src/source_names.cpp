#include "tonvel_ui/core/source_names.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {
namespace {

UChar32 first_scalar(std::string_view character) {
  UChar32 c = -1;
  int32_t i = 0;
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

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  // In ASCII every byte is a character of its own, except a carriage return
  // before a line feed; most texts skip the breaker that way.
  bool ascii = true;
  for (std::size_t i = 0; i < text.size() && ascii; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    ascii = byte < 0x80 && !(byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
  }
  if (ascii) {
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out.push_back(text.substr(i, 1));
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    utext_close(ut);
    out.push_back(text);
    return out;
  }
  it->setText(ut, status);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  }
  utext_close(ut);
  return out;
}

std::string canonical_composition(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString normal = n->normalize(s, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  normal.toUTF8String(out);
  return out;
}


bool is_letter_scalar(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_number_scalar(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<std::string> source_stem(std::string_view name) {
  std::string out;
  const std::string lowered = lower_case(name);
  for (std::string_view ch : characters(lowered)) {
    if (is_name_character(ch)) {
      out.append(ch);
    } else {
      out.push_back('_');
    }
  }
  if (out.empty()) return std::nullopt;
  const std::vector<std::string_view> chars = characters(out);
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

bool unicode_less(std::string_view a, std::string_view b) {
  // UTF-8 byte order is code-point order.
  const std::string na = canonical_composition(a);
  const std::string nb = canonical_composition(b);
  if (na != nb) return na < nb;
  return a < b;
}

}  // namespace tonvel_ui::core
