#pragma once
// The instrument lab's reading of a typed number: the whole text as the C
// library reads a double in the C locale (decimal or hexadecimal, a sign, an
// exponent, "inf" and "nan" too), independent of the process locale.

#include <optional>
#include <string_view>

namespace tonvel_ui::core {

// None unless the conversion takes up the whole text: an empty text, white
// space before or after, or a value beyond the range of a double fail (a
// value too small underflows towards 0 and passes). Infinities and NaN pass;
// callers that want a finite number test for it.
std::optional<double> parse_whole_number(std::string_view text);

}  // namespace tonvel_ui::core
