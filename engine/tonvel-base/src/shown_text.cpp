#include "tonvel_base/shown_text.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <iterator>

#include "tonvel_base/utf8.hpp"

namespace tonvel_base {

std::size_t append_shown(std::string& out, char32_t cp) {
  if (!is_control(cp)) {
    append_utf8(out, cp);
    return 1;
  }
  const std::size_t before = out.size();
  fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
  return out.size() - before;
}

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool line_structure =
        byte == '\t' || byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (line_structure || (byte >= 0x20 && byte < 0x7F)) {
      out += text[i++];
      continue;
    }
    const Decoded d = decode_utf8(text, i);
    append_shown(out, d.cp);
    i += d.length;
  }
  return out;
}

}  // namespace tonvel_base
