#include "core/bessel_i0.hpp"

namespace tonvel_dsp::core {

double bessel_i0(double z, double relative_tolerance) {
  double sum = 1.0;
  double term = 1.0;
  for (int m = 1;; ++m) {
    const double r = z / (2.0 * m);
    term = term * (r * r);
    sum = sum + term;
    // Written so that a NaN argument ends the series too.
    if (!(term > relative_tolerance * sum)) break;
  }
  return sum;
}

}  // namespace tonvel_dsp::core
