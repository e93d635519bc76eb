/*
 * Formats doubles and floats as text for three uses: expressions, JSON and messages. For JSON,
 * shortest round-trip digits get ".0" added when they have no point or exponent, and non-finite
 * values become null. Expression and message text use fixed notation and spell non-finite values
 * as NaN, inf or -inf. Only expression text always carries a decimal point.
 */
#include "tonvel_ir/util/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tonvel_ir::util {
namespace {

std::string nonfinite_text(double v) {
  if (std::isnan(v)) return "NaN";
  // Negative infinity gives "-inf" and positive gives "inf"; NaN has already returned.
  return v < 0 ? "-inf" : "inf";
}

template <typename F>
std::string to_chars_text(F v, std::chars_format fmt) {
  // Fixed notation of a double can need over 300 digits.
  char buf[400];
  // Without a precision, to_chars gives the shortest digits that round-trip in the chosen
  // notation.
  auto r = std::to_chars(buf, buf + sizeof buf, v, fmt);
  return std::string(buf, r.ptr);
}

template <typename F>
std::string to_chars_shortest(F v) {
  // The shortest round-trip form, with an exponent where that is shorter, fits well within 64
  // characters; for example, 1e300 stays short.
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
  std::string s = to_chars_text(v, std::chars_format::fixed);
  // 3.0 comes out as "3" and becomes "3.0"; 0.25 already has its point.
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string json_number_text(double v) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(v)) return "null";
  std::string s = to_chars_shortest(v);
  // 5 becomes "5.0", while 1e+21 keeps its exponent and gets no suffix.
  if (!has_point_or_exponent(s)) s += ".0";
  return s;
}

std::string json_float_text(float v) {
  if (!std::isfinite(v)) return "null";
  // The float overload prints the float's own shortest digits, so 0.1f gives "0.1".
  std::string s = to_chars_shortest(v);
  if (!has_point_or_exponent(s)) s += ".0";
  return s;
}

std::string message_number_text(double v) {
  if (!std::isfinite(v)) return nonfinite_text(v);
  // Unlike expression text, no ".0" is added, so 2.0 reads "2".
  return to_chars_text(v, std::chars_format::fixed);
}

}  // namespace tonvel_ir::util
