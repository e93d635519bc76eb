/*
 * Turns doubles into text with std::to_chars: fixed_text prints a fixed number of decimals, with
 * an optional leading plus, and general_text picks fixed or scientific form at a number of
 * significant digits, as printf's %g does. Both spell out nan and the infinities themselves. Both
 * return an empty string when to_chars fails, because the text then ends where the buffer starts.
 */
#include "tonvel_design/core/fixed_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace tonvel_design::core {

std::string fixed_text(double v, int decimals, bool force_sign) {
  // The sign of a NaN is ignored, so every NaN gives "nan", or "+nan" when a sign is forced.
  if (std::isnan(v)) return force_sign ? "+nan" : "nan";
  // Negative infinity is "-inf" whether or not a sign is forced; only the positive case gains a
  // plus.
  if (std::isinf(v)) return v > 0 ? (force_sign ? "+inf" : "inf") : "-inf";
  // 309 integer digits at most, plus the decimals asked for by callers
  // (a handful) and sign and point.
  std::array<char, 400> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                                 std::chars_format::fixed, decimals);
  // On failure the end pointer is the buffer start, so the result is empty rather than partial
  // text.
  std::string text(buf.data(), ec == std::errc{} ? end : buf.data());
  // signbit rather than v >= 0, so negative zero gets no plus; a small negative value such as
  // -0.001 printed with 2 decimals keeps the minus that to_chars writes and gets no plus either.
  if (force_sign && !std::signbit(v)) text.insert(text.begin(), '+');
  return text;
}

}  // namespace tonvel_design::core

namespace tonvel_design::core {

std::string general_text(double v, int significant) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general,
                                 significant < 1 ? 1 : significant);
  return std::string(buf.data(), ec == std::errc{} ? end : buf.data());
}

}  // namespace tonvel_design::core
