#pragma once
// Unicode text helpers the views' rules share: characters (extended grapheme
// clusters), upper-casing and canonical composition, all on UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// The text split into characters, as byte ranges of `text`. Invalid UTF-8
// still splits (each bad byte counts as a replacement character).
std::vector<std::string_view> characters(std::string_view text);

// The full upper-case mapping of the root locale (the lower-case one is
// lower_case of text_case.hpp).
std::string upper_case(std::string_view text);

// Canonical composition (NFC); the text unchanged when it cannot be
// normalised.
std::string nfc(std::string_view text);

}  // namespace tonvel_ui::core
