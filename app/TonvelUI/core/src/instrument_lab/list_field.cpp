/*
 * Converts between the text of a list parameter field and its numbers, and gives the field's
 * placeholder and hint texts, which depend on whether the unit is "hertz_list". parse_list_field
 * reads separated numbers, and list_field_text writes them back joined by ", ", so a parsed list
 * shown again reads in the same form.
 */
#include "tonvel_ui/core/instrument_lab/list_field.hpp"

#include <cmath>

#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/number_field.hpp"

namespace tonvel_ui::core {

std::vector<double> parse_list_field(std::string_view text) {
  std::vector<double> values;
  std::size_t from = 0;
  // Commas, semicolons and spaces all separate, and empty pieces from runs such as ", " are
  // skipped. Pieces that fail to parse, or are not finite and positive, are dropped, so "440, x,
  // -2" gives {440}. Reading stops once kListFieldMaxValues values are kept.
  while (from <= text.size() && values.size() < kListFieldMaxValues) {
    std::size_t end = text.find_first_of(",; ", from);
    if (end == std::string_view::npos) end = text.size();
    if (end > from) {
      const auto v = parse_whole_number(text.substr(from, end - from));
      if (v && std::isfinite(*v) && *v > 0) values.push_back(*v);
    }
    from = end + 1;
  }
  return values;
}

std::string list_field_text(std::span<const double> values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += InstrumentSource::number(values[i]);
  }
  return text;
}

std::string_view list_field_placeholder(std::string_view unit) {
  return unit == "hertz_list" ? "440, 880, 1320" : "1, 2.76, 5.4";
}

std::string_view list_field_hint(std::string_view unit) {
  return unit == "hertz_list" ? "Hz, press Return" : "press Return";
}

}  // namespace tonvel_ui::core
