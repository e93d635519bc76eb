#include "tonvel_ui/core/utf8_repair.hpp"

namespace tonvel_ui::core {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The well-formed byte sequences of UTF-8 (the standard's table 3-7): for a
// lead byte, how many continuation bytes follow and the range of the first
// one, which excludes overlong forms, surrogates and values past U+10FFFF.
struct LeadRule {
  std::size_t continuations;
  unsigned char first_low;
  unsigned char first_high;
};

constexpr LeadRule lead_rule(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Utf8Unit utf8_unit(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {1, true};
  const LeadRule rule = lead_rule(lead);
  if (rule.continuations == 0) return {1, false};
  std::size_t end = pos + 1;
  for (std::size_t k = 0; k < rule.continuations; ++k, ++end) {
    if (end >= text.size()) return {end - pos, false};
    const auto c = static_cast<unsigned char>(text[end]);
    const unsigned char low = k == 0 ? rule.first_low : 0x80;
    const unsigned char high = k == 0 ? rule.first_high : 0xBF;
    if (c < low || c > high) return {end - pos, false};
  }
  return {end - pos, true};
}

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const Utf8Unit unit = utf8_unit(bytes, pos);
    if (unit.valid) {
      out.append(bytes.substr(pos, unit.length));
    } else {
      out.append(kReplacement);
    }
    pos += unit.length;
  }
  return out;
}

}  // namespace tonvel_ui::core
