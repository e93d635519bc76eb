#include "tonvel_base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tonvel_base {
namespace {

std::string nonfinite_text(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-inf" : "inf";
}

// Shortest round-trip digits written out positionally, never with an
// exponent. The digits come from the shortest scientific form, so 1e23 prints
// as 1 followed by 23 zeros, not as the exact binary value
// 99999999999999991611392 that a fixed-notation conversion would choose.
std::string positional_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const size_t e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(),
                  exponent);
  std::string sign;
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  // digits = d0 d1 d2 ..., value = d0.d1d2... × 10^exponent
  const int point = exponent + 1;  // digits before the decimal point
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." +
          digits.substr(static_cast<size_t>(point));
  }
  return sign + out;
}

template <typename F>
std::string to_chars_shortest(F v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool has_point_or_exponent(const std::string& s) {
  return s.find_first_of(".eE") != std::string::npos;
}

}  // namespace

std::string expr_number_text(double v) {
  if (!std::isfinite(v)) return nonfinite_text(v);
  std::string s = positional_text(v);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string json_number_text(double v) {
  if (!std::isfinite(v)) return "null";
  std::string s = to_chars_shortest(v);
  if (!has_point_or_exponent(s)) s += ".0";
  return s;
}

std::string json_float_text(float v) {
  if (!std::isfinite(v)) return "null";
  std::string s = to_chars_shortest(v);
  if (!has_point_or_exponent(s)) s += ".0";
  return s;
}

std::string message_number_text(double v) {
  if (!std::isfinite(v)) return nonfinite_text(v);
  return positional_text(v);
}

std::string shortest_number_text(double v) {
  if (!std::isfinite(v)) return nonfinite_text(v);
  return to_chars_shortest(v);
}

std::string fixed_number_text(double v, int decimals, bool force_sign) {
  if (std::isnan(v)) return force_sign ? "+nan" : "nan";
  if (std::isinf(v)) return v > 0 ? (force_sign ? "+inf" : "inf") : "-inf";
  // 309 integer digits at most, plus the decimals asked for by callers
  // (a handful) and sign and point.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string text(buf, ec == std::errc{} ? end : buf);
  if (force_sign && !std::signbit(v)) text.insert(text.begin(), '+');
  return text;
}

std::string general_number_text(double v, int significant) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant < 1 ? 1 : significant);
  return std::string(buf, ec == std::errc{} ? end : buf);
}

}  // namespace tonvel_base
