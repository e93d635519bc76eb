#include "tonvel_ui/core/instrument_lab/number_field.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace tonvel_ui::core {

std::optional<double> parse_whole_number(std::string_view text) {
  // Made once and kept: the C locale never changes.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (text.empty() || c_locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  // strtod skips leading white space; the whole text must be the number.
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(copy.c_str(), &end, c_locale);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace tonvel_ui::core
