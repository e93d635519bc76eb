#pragma once
// Number texts in the C library's "%.Nf" and "%.Ng" forms, rounded from the
// exact stored value with ties to even as printf does, but independent of
// the locale. Non-finite values print "inf", "-inf" and "nan" (never
// "-nan").

#include <string>

namespace tonvel_design::core {

// "%.Nf": `decimals` digits after the point.
std::string fixed_text(double v, int decimals, bool force_sign = false);

// "%.Ng": at most `significant` significant digits (at least 1), trailing
// zeros dropped, an exponent below 1e-4 or from 10^significant on:
// 12.5, 0.3333, 1e+05 for "%.4g".
std::string general_text(double v, int significant);

}  // namespace tonvel_design::core
