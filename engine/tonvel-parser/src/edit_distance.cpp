#include "tonvel_parser/edit_distance.hpp"

#include <algorithm>
#include <vector>

#include "tonvel_base/utf8.hpp"

namespace tonvel_parser::parser {

namespace {

std::vector<char32_t> folded_chars(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto d = tonvel_base::decode_utf8(s, i);
    char32_t c = d.valid ? d.cp : (0x110000 + static_cast<unsigned char>(s[i]));
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    out.push_back(c);
    i += d.length;
  }
  return out;
}

}  // namespace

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

}  // namespace tonvel_parser::parser
