#pragma once
// The did-you-mean rule every suggestion of subsystem 3 follows: among the
// candidates within an edit distance of a third of the name's length (at
// least 1, at most 3), the closest one, ties to the byte-wise smaller name.
//
// A search compares the name with every candidate, and an unknown name in
// a large file has every top-level name of the project as a candidate.
// Most candidates are passed over without their edit distance: their
// length, or the characters they hold, already put them past the limit.
// NameIndex keeps that information for a fixed set of names (the
// top-level names and the built-in words), made once for many searches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_semantics::eval {

std::optional<std::string_view> closest(std::string_view name, const std::vector<std::string_view>& candidates);

class NameIndex {
 public:
  // The names' texts must outlive the index.
  explicit NameIndex(const std::vector<std::string_view>& names);

  // `closest` over the indexed names and `more` together.
  std::optional<std::string_view> closest(std::string_view name, const std::vector<std::string_view>& more) const;

 private:
  struct Entry {
    std::string_view name;
    // Its folded characters in `chars_`.
    uint32_t begin;
    uint32_t length;
    // Bit c % 64 set for every folded character c it holds.
    uint64_t mask;
  };
  // By length, so that a search reads only the lengths within its limit.
  std::vector<Entry> entries_;
  std::u32string chars_;
};

}  // namespace tonvel_semantics::eval
