#include "tonvel_dsp/filter/oversampler2x.hpp"

#include <cmath>

namespace tonvel_dsp::filter {
namespace {

// Modified Bessel function of the first kind, order 0, by its power series;
// stops after the first term that no longer adds 1e-12 of the sum.
double bessel_i0(double z) {
  double sum = 1.0;
  double term = 1.0;
  for (int m = 1;; ++m) {
    const double r = z / (2.0 * m);
    term = term * (r * r);
    sum = sum + term;
    if (!(term > 1e-12 * sum)) break;
  }
  return sum;
}

}  // namespace

std::vector<float> Oversampler2x::half_band_taps(uint32_t n) {
  constexpr double kPi = 3.141592653589793;
  constexpr double kBeta = 8.0;
  const double i0_beta = bessel_i0(kBeta);
  const double centre = (static_cast<double>(n) - 1.0) / 2.0;
  std::vector<double> h(n);
  double total = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double m = static_cast<double>(i) - centre;
    const double sinc = m == 0.0 ? 0.5 : std::sin(kPi * m * 0.5) / (kPi * m);
    const double x = n > 1 ? 2.0 * i / (static_cast<double>(n) - 1.0) - 1.0 : 0.0;
    const double z = kBeta * std::sqrt(std::fmax(1.0 - x * x, 0.0));
    h[i] = sinc * (bessel_i0(z) / i0_beta);
    total += h[i];
  }
  std::vector<float> taps(n);
  for (uint32_t i = 0; i < n; ++i) taps[i] = static_cast<float>(h[i] / total);
  return taps;
}

Oversampler2x Oversampler2x::with_taps(uint32_t n) {
  std::vector<float> taps = half_band_taps(n);
  return Oversampler2x{Fir(taps), Fir(std::move(taps))};
}

}  // namespace tonvel_dsp::filter
