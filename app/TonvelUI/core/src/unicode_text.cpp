#include "tonvel_ui/core/unicode_text.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

namespace tonvel_ui::core {
namespace {

icu::UnicodeString unicode_of(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8_of(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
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

std::string upper_case(std::string_view text) {
  icu::UnicodeString s = unicode_of(text);
  s.toUpper(icu::Locale::getRoot());
  return utf8_of(s);
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString normal = n->normalize(unicode_of(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return utf8_of(normal);
}

}  // namespace tonvel_ui::core
