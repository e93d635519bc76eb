#pragma once
// The order of the nodes within one column of the graph layout: by the mean
// row of their placed predecessors (none placed sorts last), then by group
// text in natural order (letter case ignored, digit runs by value: bus 2 <
// bus 10 < master < track 1), then by the group's bytes, then by id. Each
// step only breaks the previous one's ties, so the whole is a strict weak
// order that std::sort may rely on. Header-only and free of containers, so
// that a check built with the library's debug mode compiles it as is.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tonvel_ui::core {

struct ColumnKey {
  // Mean row of the placed predecessors; +infinity when none is placed.
  double mean = 0;
  std::string_view group;
  std::int64_t id = 0;
};

// Negative, zero or positive as `a` orders before, with or after `b`.
// The texts compare as sequences of items, where a run of digits is one
// item valued by its number and any other byte is one item compared
// without regard to ASCII letter case; a number item sits where the
// digits do among the other bytes. A text that is a prefix comes first.
constexpr int natural_compare(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char ca = a[i];
    const char cb = b[j];
    if (digit(ca) && digit(cb)) {
      std::size_t ei = i;
      while (ei < a.size() && digit(a[ei])) ++ei;
      std::size_t ej = j;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros do not change a number.
      while (i + 1 < ei && a[i] == '0') ++i;
      while (j + 1 < ej && b[j] == '0') ++j;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      for (; i < ei; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      continue;
    }
    if (digit(ca)) return cb < '0' ? 1 : -1;
    if (digit(cb)) return ca < '0' ? -1 : 1;
    const auto la = static_cast<unsigned char>(lower(ca));
    const auto lb = static_cast<unsigned char>(lower(cb));
    if (la != lb) return la < lb ? -1 : 1;
    ++i;
    ++j;
  }
  const bool a_left = i < a.size();
  const bool b_left = j < b.size();
  return static_cast<int>(a_left) - static_cast<int>(b_left);
}

constexpr bool column_before(const ColumnKey& a, const ColumnKey& b) {
  if (a.mean != b.mean) return a.mean < b.mean;
  if (a.group != b.group) {
    const int natural = natural_compare(a.group, b.group);
    // Texts alike in natural order ("track 01", "track 1") still differ.
    if (natural != 0) return natural < 0;
    return a.group < b.group;
  }
  return a.id < b.id;
}

}  // namespace tonvel_ui::core
