#pragma once
// UTF-8 decoding that never fails: an invalid or truncated sequence decodes
// as one byte holding U+FFFD, so callers can always make progress.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct Decoded {
  char32_t cp;      // the scalar value, or U+FFFD when `valid` is false
  uint32_t length;  // bytes consumed, 1 to 4 (1 for an invalid byte)
  bool valid;
};

// Decodes the character starting at `pos` (which must be < text.size()).
// Overlong forms, surrogates and values above U+10FFFF are invalid.
Decoded decode_utf8(std::string_view text, size_t pos);

// Appends the UTF-8 encoding of a scalar value.
void append_utf8(std::string& out, char32_t cp);

// True for a Unicode scalar value (at most U+10FFFF, not a surrogate).
constexpr bool is_scalar_value(uint32_t cp) {
  return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// True for a byte that continues a multi-byte UTF-8 sequence.
constexpr bool is_continuation_byte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t cp);

// Number of characters in the text (invalid bytes count one each).
size_t count_chars(std::string_view text);

// Appends the character at `pos` (which must be < text.size()), or U+FFFD
// for an invalid byte; returns the bytes consumed.
size_t append_repaired(std::string& out, std::string_view text, size_t pos);

// The offset of the first byte that does not begin a well-formed UTF-8
// sequence; none when the whole text is well formed.
std::optional<size_t> first_invalid_utf8(std::string_view text);

// True when every byte sequence of the text is well-formed UTF-8.
bool valid_utf8(std::string_view text);

// The text with every invalid byte replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace tonvel_base
