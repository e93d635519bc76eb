#pragma once
// Biquad coefficients, already divided by a0, for
//   y = b0·x + b1·x[-1] + b2·x[-2] - a1·y[-1] - a2·y[-2].
// The designers follow the Audio EQ Cookbook; frequencies are in Hz, gains in
// dB, and the design is computed in double and stored as float.

#include <cstdint>

namespace tonvel_dsp::filter {

struct BiquadCoefs {
  static constexpr uint8_t kLowPass = 0;
  static constexpr uint8_t kHighPass = 1;
  static constexpr uint8_t kBandPass = 2;  // constant 0 dB peak gain
  static constexpr uint8_t kNotch = 3;
  static constexpr uint8_t kAllPass = 4;
  static constexpr uint8_t kPeak = 5;
  static constexpr uint8_t kLowShelf = 6;
  static constexpr uint8_t kHighShelf = 7;  // every kind above 7 as well

  float b0 = 1.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;

  // freq is limited to [1, 0.49·rate] and q raised to at least 0.05; gain_db is
  // used by the peak and shelf kinds only. The caller guarantees
  // 0.49·rate >= 1.
  static BiquadCoefs design(uint8_t kind, double freq, double q, double gain_db, double rate);

  // A two-pole resonator at freq Hz whose ringing falls 60 dB in t60 seconds
  // (at least 0.0001 s); computed in float.
  static BiquadCoefs resonator(float freq, float t60, float rate);

  friend bool operator==(const BiquadCoefs&, const BiquadCoefs&) = default;
};

}  // namespace tonvel_dsp::filter
