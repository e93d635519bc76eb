#include "tonvel_parser/edit_distance.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "tonvel_base/utf8.hpp"

namespace tonvel_parser::parser {

void fold_chars(std::string_view s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      out.push_back(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++i;
      continue;
    }
    const auto d = tonvel_base::decode_utf8(s, i);
    out.push_back(d.valid ? d.cp : (0x110000 + byte));
    i += d.length;
  }
}

std::u32string folded_chars(std::string_view s) {
  std::u32string out;
  fold_chars(s, out);
  return out;
}

uint32_t edit_distance(std::string_view a, std::string_view b) {
  const auto ca = folded_chars(a);
  const auto cb = folded_chars(b);
  std::vector<uint32_t> prev(cb.size() + 1), cur(cb.size() + 1);
  for (size_t j = 0; j <= cb.size(); ++j) prev[j] = static_cast<uint32_t>(j);
  for (size_t i = 1; i <= ca.size(); ++i) {
    cur[0] = static_cast<uint32_t>(i);
    for (size_t j = 1; j <= cb.size(); ++j) {
      const uint32_t subst = prev[j - 1] + (ca[i - 1] == cb[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, subst});
    }
    std::swap(prev, cur);
  }
  return prev[cb.size()];
}

std::optional<uint32_t> edit_distance_within(std::u32string_view a, std::u32string_view b, uint32_t limit) {
  const size_t n = a.size();
  const size_t m = b.size();
  // Every edit changes the length by at most one.
  if ((n > m ? n - m : m - n) > limit) return std::nullopt;
  // Entries outside the band, and any value past the limit, are held at
  // limit + 1: beyond it the exact value no longer matters.
  const uint32_t past = limit + 1;
  // Two rows; names are short, so they usually fit on the stack.
  constexpr size_t kOnStack = 64;
  uint32_t stack_rows[2 * kOnStack];
  std::vector<uint32_t> heap_rows;
  uint32_t* rows = stack_rows;
  if (m + 1 > kOnStack) {
    heap_rows.resize(2 * (m + 1));
    rows = heap_rows.data();
  }
  std::span<uint32_t> prev(rows, m + 1);
  std::span<uint32_t> cur(rows + m + 1, m + 1);
  std::fill(prev.begin(), prev.end(), past);
  std::fill(cur.begin(), cur.end(), past);
  for (size_t j = 0; j <= std::min<size_t>(m, limit); ++j) prev[j] = static_cast<uint32_t>(j);
  for (size_t i = 1; i <= n; ++i) {
    const size_t lo = i > limit ? i - limit : 0;
    const size_t hi = std::min(m, i + limit);
    uint32_t row_min = past;
    if (lo == 0) {
      cur[0] = static_cast<uint32_t>(std::min<size_t>(i, past));
      row_min = cur[0];
    } else {
      // Left of the band the row holds what it held two rows up. Right of
      // it nothing was ever written: the band only moves right.
      cur[lo - 1] = past;
    }
    for (size_t j = std::max<size_t>(lo, 1); j <= hi; ++j) {
      const uint32_t subst = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      const uint32_t v = std::min({prev[j] + 1, cur[j - 1] + 1, subst, past});
      cur[j] = v;
      row_min = std::min(row_min, v);
    }
    if (row_min > limit) return std::nullopt;
    std::swap(prev, cur);
  }
  if (prev[m] > limit) return std::nullopt;
  return prev[m];
}

}  // namespace tonvel_parser::parser
