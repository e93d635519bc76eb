#pragma once
// The analytic pluck of the string engines: a triangular displacement with
// its apex at the excitation point, blended towards its zero-mean slope as
// the excitation hardens.

namespace tonvel_instruments::engines::common {

// The excitation at time g in periods (0 to 1) for an excitation point p (a
// fraction of the string) and a hardness h (0 to 1).
inline float pluck_shape(float g, float p, float h) {
  const float tri = g < p ? g / p : (1.0f - g) / (1.0f - p);
  const float step = g < p ? 1.0f - p : -p;
  return (1.0f - h) * (2.0f * tri - 1.0f) + step * (1.6f * h);
}

}  // namespace tonvel_instruments::engines::common
