#pragma once
// The name of the file a composed piece is saved as, made from its title.
// The folder is the user's, so the name never leaves it, never hides, and
// never replaces a file: the caller tries numbered_file_name with 1, 2, 3…
// until a name is free.

#include <cstddef>
#include <string>
#include <string_view>

namespace tonvel_ui::core {

// Characters of a base name at most.
inline constexpr std::size_t kMaxCompositionNameCharacters = 60;

// The title with every character that is not a letter, a decimal digit
// (Nd), a space or "-" turned into "-", spaces (U+0020) trimmed at both
// ends, "Composition" when nothing is left, then cut to its first 60
// characters (a cut may end on a space, which stays).
// "Night / Rain?" → "Night - Rain-", "***" → "---".
std::string composition_base_name(std::string_view title);

// "Base.tonvel" for the first try, then "Base 2.tonvel", "Base 3.tonvel"…
std::string numbered_file_name(std::string_view base, int counter, std::string_view extension = ".tonvel");

}  // namespace tonvel_ui::core
