#include "tonvel_ui/core/unicode_text.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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

// A character breaker over UTF-8 text, opened on first use and closed with
// the object.
class LazyCharacterBreaker {
 public:
  explicit LazyCharacterBreaker(std::string_view text) : text_(text) {}
  LazyCharacterBreaker(const LazyCharacterBreaker&) = delete;
  LazyCharacterBreaker& operator=(const LazyCharacterBreaker&) = delete;
  ~LazyCharacterBreaker() {
    if (ut_ != nullptr) utext_close(ut_);
  }

  // The end of the character that starts at `pos` (a boundary); the end of
  // the text when the breaker cannot be made.
  std::size_t end_of_character(std::size_t pos) {
    if (!opened_) open();
    if (!it_) return text_.size();
    const int32_t end = it_->following(static_cast<int32_t>(pos));
    return end == icu::BreakIterator::DONE ? text_.size() : static_cast<std::size_t>(end);
  }

 private:
  void open() {
    opened_ = true;
    UErrorCode status = U_ZERO_ERROR;
    ut_ = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
    it_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && it_) it_->setText(ut_, status);
    if (U_FAILURE(status)) it_.reset();
  }

  std::string_view text_;
  bool opened_ = false;
  UText* ut_ = nullptr;
  std::unique_ptr<icu::BreakIterator> it_;
};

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

CharacterPrefix character_prefix(std::string_view text, std::size_t count) {
  // The breaker counts in 32-bit offsets, so a text is read up to 2 GiB at
  // most; no caller comes near (sources are 4 MiB).
  const std::size_t size = std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max());
  LazyCharacterBreaker breaker(text.substr(0, size));
  std::size_t pos = 0;
  std::size_t seen = 0;
  for (; pos < size && seen < count; ++seen) {
    // An ASCII character followed by another ASCII character (or by the
    // end) is a character of its own, except a carriage return before a line
    // feed: only a non-ASCII scalar can extend a character. Most text takes
    // this path and never reaches the breaker.
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (pos + 1 == size) {
        ++pos;
        continue;
      }
      const auto next = static_cast<unsigned char>(text[pos + 1]);
      if (next < 0x80 && !(byte == '\r' && next == '\n')) {
        ++pos;
        continue;
      }
    }
    pos = breaker.end_of_character(pos);
  }
  return {pos, seen};
}

std::string shortened(std::string_view text, std::size_t count) {
  const std::size_t kept = character_prefix_size(text, count);
  std::string out(text.substr(0, kept));
  if (kept < text.size()) out.append("\u2026");
  return out;
}

std::string_view trim_scalars(std::string_view text, bool (*trimmed)(char32_t)) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !trimmed(static_cast<char32_t>(c))) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, begin, previous, c);
    if (c < 0 || !trimmed(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string_view trim_white_space(std::string_view text) {
  return trim_scalars(text, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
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

bool same_text(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

}  // namespace tonvel_ui::core
