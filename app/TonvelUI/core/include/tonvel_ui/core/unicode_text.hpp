#pragma once
// Unicode text helpers the views' rules share: characters (extended grapheme
// clusters), case mapping and canonical composition, all on UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// The text split into characters, as byte ranges of `text`. Invalid UTF-8
// still splits (each bad byte counts as a replacement character).
std::vector<std::string_view> characters(std::string_view text);

// Full lower-case and upper-case mappings, language-neutral.
std::string lower_case(std::string_view text);
std::string upper_case(std::string_view text);

// Canonical composition (NFC); the text unchanged when it cannot be
// normalised.
std::string nfc(std::string_view text);

}  // namespace tonvel_ui::core
