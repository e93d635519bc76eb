#pragma once
// The modified Bessel function of the first kind and order 0, the heart of the
// Kaiser window used by the oversampler, the true-peak interpolator and the
// resampler. Each user states its own stopping rule.

namespace tonvel_dsp::core {

// I0(z) by its power series: sum = 1, term = 1; for m = 1, 2, ...:
// term = term · (z / 2m)², sum = sum + term, stopping after the first term
// that is not greater than relative_tolerance · sum.
double bessel_i0(double z, double relative_tolerance);

}  // namespace tonvel_dsp::core
