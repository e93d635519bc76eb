#pragma once
// Fixed-point text of a double with a given number of decimals, rounded from
// the exact stored value with ties to even, as the C library's "%.Nf" does,
// but independent of the locale. Non-finite values print "inf", "-inf" and
// "nan" (never "-nan").

#include <string>

namespace tonvel_design::core {

std::string fixed_text(double v, int decimals, bool force_sign = false);

}  // namespace tonvel_design::core
