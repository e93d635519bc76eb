#include "tonvel_interop/musicxml/text.hpp"

#include <charconv>
#include <cmath>

#include "tonvel_base/utf8.hpp"

namespace tonvel_interop::musicxml {
namespace {

// Decimals kept on other values.
constexpr int kDecimals = 4;

std::string fixed(double v, int precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A document with a byte that is not UTF-8 is not XML at all: such a
      // byte becomes U+FFFD, valid characters are copied as they are.
      const auto d = tonvel_base::decode_utf8(text, pos);
      if (d.valid) out.append(text.substr(pos, d.length));
      else tonvel_base::append_utf8(out, tonvel_base::kReplacementChar);
      pos += d.length;
      continue;
    }
    ++pos;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n') break;
        out += c;
    }
  }
  return out;
}

std::string fmt_num(double v) {
  const double nearest = std::round(v);
  // + 0.0 turns a negative zero into a plain 0.
  if (std::fabs(v - nearest) <= kIntegerTolerance) return fixed(nearest + 0.0, 0);
  std::string s = fixed(v, kDecimals);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace tonvel_interop::musicxml
