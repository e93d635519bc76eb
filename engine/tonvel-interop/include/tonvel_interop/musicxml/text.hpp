#pragma once
// Texts of values in the MusicXML document.

#include <string>
#include <string_view>

namespace tonvel_interop::musicxml {

// A value this close to an integer counts as that integer (written without a
// point; an integral alteration).
inline constexpr double kIntegerTolerance = 1e-9;

// The text as XML character data or attribute value: & < > " ' escaped,
// control characters other than tab and line feed dropped (XML 1.0 cannot
// carry them).
std::string esc(std::string_view text);

// A number as the document writes it: within 1e-9 of an integer, that
// integer without a point; otherwise four decimals, correctly rounded, with
// trailing zeros and then a trailing point removed (93.75, 0.3333).
std::string fmt_num(double v);

}  // namespace tonvel_interop::musicxml
