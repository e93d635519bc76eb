#pragma once
// Splitting text for the library's readers and insertion.

#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// The pieces of `text` between occurrences of `separator`, empty pieces
// kept: "a\n\nb" at '\n' gives "a", "", "b"; "" gives one empty piece.
inline std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace tonvel_ui::core
