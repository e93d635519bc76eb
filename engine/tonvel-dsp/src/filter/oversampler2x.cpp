#include "tonvel_dsp/filter/oversampler2x.hpp"

#include <cmath>

#include "core/bessel_i0.hpp"

namespace tonvel_dsp::filter {

std::vector<float> Oversampler2x::half_band_taps(uint32_t n) {
  constexpr double kPi = 3.141592653589793;
  constexpr double kBeta = 8.0;
  const double i0_beta = core::bessel_i0(kBeta, 1e-12);
  const double centre = (static_cast<double>(n) - 1.0) / 2.0;
  std::vector<double> h(n);
  double total = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double m = static_cast<double>(i) - centre;
    const double sinc = m == 0.0 ? 0.5 : std::sin(kPi * m * 0.5) / (kPi * m);
    const double x = n > 1 ? 2.0 * i / (static_cast<double>(n) - 1.0) - 1.0 : 0.0;
    const double z = kBeta * std::sqrt(std::fmax(1.0 - x * x, 0.0));
    h[i] = sinc * (core::bessel_i0(z, 1e-12) / i0_beta);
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
