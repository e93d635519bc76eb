#pragma once
// Text rules of a document's sources: the file name a new source gets from
// the name the user typed, the names an instrument file may have, the order
// sources are listed in, and where an edit may start or end in a text.
// A "character" is an extended grapheme cluster; a letter is one whose first
// scalar is Alphabetic, a number one whose first scalar has a numeric type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

// The longest instrument name, in characters.
inline constexpr std::size_t kMaxInstrumentNameCharacters = 64;

// The file stem of a new source: the name lower-cased (full mapping), every
// character that is not a letter, a number or "_" turned into one "_". None
// when nothing is left or the first character is not a letter.
// "My Song!" → "my_song_", "Étude" → "étude", "9lives" → none.
std::optional<std::string> source_stem(std::string_view name);

// Whether `name` may name an instrument file as it is: a letter first,
// then letters, numbers and "_" only, at most 64 characters.
bool is_instrument_name(std::string_view name);

// Whether `offset` (UTF-8 bytes) lies on a character boundary of `text`;
// 0 and the length always do.
bool is_character_boundary(std::string_view text, std::int64_t offset);

// The number of characters of a text.
std::size_t character_count(std::string_view text);

// A letter: a scalar with the Alphabetic property; a number: a scalar with
// a numeric type.
bool is_letter_scalar(char32_t c);
bool is_number_scalar(char32_t c);

// Unicode string order: canonical composition first, then code points, the
// bytes breaking ties between canonically equal texts. A strict weak order.
bool unicode_less(std::string_view a, std::string_view b);

}  // namespace tonvel_ui::core
