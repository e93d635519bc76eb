#pragma once
// The decibel scale of every level meter: the lower third of a meter covers
// the 36 dB from -60 to -24 dB, the upper two thirds the 30 dB from -24 to
// +6 dB, where mixing decisions are made.

namespace tonvel_design::core::meter_scale {

inline constexpr double floor = -60;  // dB: the bottom of every meter
inline constexpr double top = 6;      // dB: the top of every meter

// The 64-bit numbers nearest to 1/3 and 2/3, as literals: with them -3 dB
// lands on 0.7999999999999999, the exact boundary of the meter's top zone.
inline constexpr double kThird = 0.3333333333333333;
inline constexpr double kTwoThirds = 0.6666666666666666;

// Level in dB to a fraction 0..1 of the meter's length; every non-finite
// level (+inf included) gives 0.
constexpr double position(double db) {
  if (!(db > floor) || db - db != 0) return 0;  // at or below the floor, NaN or ±inf
  if (db >= top) return 1;
  if (db < -24) return (db + 60) / 108;
  return (db + 24) / 30 * kTwoThirds + kThird;
}

// Fraction to level; the inverse of position() within 0..1. NaN stays NaN.
constexpr double db(double position) {
  if (position <= 0) return floor;
  if (position > 1) position = 1;
  if (position < kThird) return position * 108 - 60;
  return (position - kThird) * 45 - 24;
}

// The level-meter zone boundaries, at -12 dB and -3 dB.
inline constexpr double kLowMid = position(-12);
inline constexpr double kMidHigh = position(-3);

}  // namespace tonvel_design::core::meter_scale
