#pragma once
// Unicode text helpers the views' rules share: characters (extended grapheme
// clusters), upper-casing and canonical composition, all on UTF-8.

#include <cstddef>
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

// Whether two texts are canonically equivalent: equal after NFC ("é" as one
// scalar equals "e" with a combining acute).
bool same_text(std::string_view a, std::string_view b);

// The first `count` characters of a text, or all of them when it has no
// more: how many bytes they take and how many they are. Reading stops at the
// last character counted, so cutting a long text costs only what is kept.
struct CharacterPrefix {
  std::size_t bytes = 0;
  std::size_t count = 0;
};
CharacterPrefix character_prefix(std::string_view text, std::size_t count);

inline std::size_t character_prefix_size(std::string_view text, std::size_t count) {
  return character_prefix(text, count).bytes;
}

// The first `count` characters of `text` (all of it when it has fewer).
inline std::string_view first_characters(std::string_view text, std::size_t count) {
  return text.substr(0, character_prefix_size(text, count));
}

// A text repeated where it must stay short (a name or a message a server
// chose): its first `count` characters, and "…" when it has more.
std::string shortened(std::string_view text, std::size_t count);

// The text without the scalars `trimmed` accepts at either end; an invalid
// byte ends the trim.
std::string_view trim_scalars(std::string_view text, bool (*trimmed)(char32_t));

// The text without White_Space at either end: spaces, tabs, line breaks and
// the other Unicode white space (what "trimmed of white space and line
// breaks" means wherever user input is trimmed).
std::string_view trim_white_space(std::string_view text);

}  // namespace tonvel_ui::core
