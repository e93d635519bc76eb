#pragma once
// UTF-8 read from outside (an answer body, bytes cut at a limit) made valid
// the way the Unicode standard recommends: each maximal subpart of an
// ill-formed sequence becomes one U+FFFD. A three-byte character cut after
// its second byte therefore ends the text in exactly one U+FFFD, where a
// byte-wise repair would give two.

#include <cstddef>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

// The sequence at `pos` (< text.size()): a well-formed character of
// `length` bytes, or an ill-formed maximal subpart of `length` bytes
// (at least one) that stands for one U+FFFD.
struct Utf8Unit {
  std::size_t length;
  bool valid;
};

Utf8Unit utf8_unit(std::string_view text, std::size_t pos);

// The bytes decoded as UTF-8 with every maximal ill-formed subpart replaced
// by U+FFFD; valid text comes back unchanged.
std::string repair_utf8(std::string_view bytes);

}  // namespace tonvel_ui::core
