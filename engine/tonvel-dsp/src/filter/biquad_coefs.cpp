/*
 * design works in double throughout. It clamps the frequency to between 1 Hz and 0.49 of the rate
 * and raises Q to at least 0.05, then derives the shared terms and picks the numerator and
 * denominator by kind. It divides everything by a0 and returns five floats, with a0 taken as 1.
 * resonator gives zeros at DC and Nyquist and poles at radius r, so the ring-down time sets r.
 */
#include "tonvel_dsp/filter/biquad_coefs.hpp"

#include <cmath>

#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::filter {

BiquadCoefs BiquadCoefs::design(uint8_t kind, double freq, double q, double gain_db,
                                double rate) {
  // The clamp keeps w0 below π: at 48 kHz, a request for 30 kHz becomes 23520 Hz.
  const double f0 = std::fmin(std::fmax(freq, 1.0), 0.49 * rate);
  const double qq = std::fmax(q, 0.05);
  const double w0 = tonvel_base::kTwoPi * f0 / rate;
  const double c = std::cos(w0);
  const double s = std::sin(w0);
  const double alpha = s / (2.0 * qq);
  // A is the square root of the linear gain 10^(dB/20), and only the peak and shelf kinds use it.
  // 6 dB gives A ≈ 1.41.
  const double A = std::pow(10.0, gain_db / 40.0);
  const double sa = 2.0 * std::sqrt(A) * alpha;

  double b0, b1, b2, a0, a1, a2;
  switch (kind) {
    case kLowPass:
      b0 = (1.0 - c) / 2.0, b1 = 1.0 - c, b2 = (1.0 - c) / 2.0;
      a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
      break;
    case kHighPass:
      b0 = (1.0 + c) / 2.0, b1 = -(1.0 + c), b2 = (1.0 + c) / 2.0;
      a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
      break;
    case kBandPass:
      b0 = alpha, b1 = 0.0, b2 = -alpha;
      a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
      break;
    case kNotch:
      b0 = 1.0, b1 = -2.0 * c, b2 = 1.0;
      a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
      break;
    case kAllPass:
      b0 = 1.0 - alpha, b1 = -2.0 * c, b2 = 1.0 + alpha;
      a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
      break;
    case kPeak:
      b0 = 1.0 + alpha * A, b1 = -2.0 * c, b2 = 1.0 - alpha * A;
      a0 = 1.0 + alpha / A, a1 = -2.0 * c, a2 = 1.0 - alpha / A;
      break;
    case kLowShelf:
      b0 = A * ((A + 1.0) - (A - 1.0) * c + sa);
      b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
      b2 = A * ((A + 1.0) - (A - 1.0) * c - sa);
      a0 = (A + 1.0) + (A - 1.0) * c + sa;
      a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
      a2 = (A + 1.0) + (A - 1.0) * c - sa;
      break;
    // Every kind that no case above matches lands here, not only the high-shelf constant.
    default:  // high shelf
      b0 = A * ((A + 1.0) + (A - 1.0) * c + sa);
      b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
      b2 = A * ((A + 1.0) + (A - 1.0) * c - sa);
      a0 = (A + 1.0) - (A - 1.0) * c + sa;
      a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
      a2 = (A + 1.0) - (A - 1.0) * c - sa;
      break;
  }
  return {static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
          static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
}

BiquadCoefs BiquadCoefs::resonator(float freq, float t60, float rate) {
  const float f0 = std::fmin(std::fmax(freq, 1.0f), 0.49f * rate);
  const float c = std::cos(tonvel_base::f32::kTwoPi * f0 / rate);
  // r falls 60 dB over t60, with t60 floored at 0.1 ms. For example, t60 = 1 s at 48 kHz gives r =
  // exp(-6.907755/48000) ≈ 0.999856.
  const float r = std::exp(-6.907755f / (std::fmax(t60, 0.0001f) * rate));
  return {1.0f - r, 0.0f, -(1.0f - r), -2.0f * r * c, r * r};
}

}  // namespace tonvel_dsp::filter
