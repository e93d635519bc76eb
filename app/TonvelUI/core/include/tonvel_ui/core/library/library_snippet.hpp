#pragma once
// The library's fixed code snippets: statements for a track's body, two
// constructs of the composition's body and one top-level function, in the
// order the library lists them. The code is written at column zero with four
// spaces a level, lines joined by line feeds and no final line feed; the
// insertion indents it for where it goes.

#include <cstddef>
#include <span>
#include <string>

namespace tonvel_ui::core {

struct LibrarySnippet {
  std::string title;    // unique: the item's id is "snippet:" + title
  std::string summary;
  std::string scope;    // "track", "composition" or "top"
  std::string code;

  // The twelve snippets, fixed at build time.
  static std::span<const LibrarySnippet> all();

  friend bool operator==(const LibrarySnippet&, const LibrarySnippet&) = default;
};

std::size_t hash_value(const LibrarySnippet& snippet);

}  // namespace tonvel_ui::core
