/*
 * Decodes and encodes UTF-8. decode_utf8 returns a code point, its byte length and whether it was
 * valid. On any invalid byte it returns U+FFFD with length 1, so callers resume at the next byte.
 * Counting, validation, repair and replacement all walk text through decode_utf8.
 */
#include "tonvel_base/utf8.hpp"

namespace tonvel_base {

// pos must be less than text.size().
Decoded decode_utf8(std::string_view text, size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return {b0, 1, true};

  uint32_t length;
  char32_t cp;
  char32_t min;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would exceed
  // U+10FFFF, so all of these fall to the invalid branch.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {kReplacementChar, 1, false};
  }
  // A sequence cut off by the end of the text consumes only its lead byte.
  if (pos + length > text.size()) return {kReplacementChar, 1, false};
  for (uint32_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation_byte(b)) return {kReplacementChar, 1, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms are rejected here. For example, E0 80 AF decodes to 0x2F, which is below min
  // 0x800. Values that is_scalar_value refuses are rejected too.
  if (cp < min || !is_scalar_value(cp)) return {kReplacementChar, 1, false};
  return {cp, length, true};
}

// Picks the byte count from the code point's size, so U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_unicode_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

size_t count_chars(std::string_view text) {
  size_t n = 0;
  // Each invalid byte counts as one character.
  for (size_t pos = 0; pos < text.size(); pos += decode_utf8(text, pos).length) ++n;
  return n;
}

std::optional<size_t> first_invalid_utf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    // Runs of ASCII, most of any source text, need no decoding.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Decoded d = decode_utf8(text, pos);
    if (!d.valid) return pos;
    pos += d.length;
  }
  return std::nullopt;
}

bool valid_utf8(std::string_view text) { return !first_invalid_utf8(text); }

// Returns the bytes consumed, so callers can advance pos by it.
size_t append_repaired(std::string& out, std::string_view text, size_t pos) {
  const Decoded d = decode_utf8(text, pos);
  if (d.valid) {
    out.append(text.substr(pos, d.length));
  } else {
    append_utf8(out, kReplacementChar);
  }
  return d.length;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  // Only a starting size: each invalid byte grows into the three bytes of U+FFFD.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_utf8(text, pos);
    append_utf8(out, d.cp);
    pos += d.length;
  }
  return out;
}

}  // namespace tonvel_base
