/*
 * Orbit camera for the 3-D waterfall. Drag, wheel and arrow keys change yaw, pitch and distance
 * around a fixed target in the unit box, with pitch and distance clamped. eye places the camera on
 * a sphere around that target. waterfall_mvp combines a look-at view with a fixed perspective
 * projection into one column-major 4 × 4 matrix.
 */
#include "tonvel_ui/core/wavelab/waterfall_camera.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core {

namespace {

constexpr Vec3 kTarget{0.5f, 0.3f, 0.5f};
// Radians of orbit or tilt per point dragged, distance per wheel point.
constexpr float kDragPerPoint = 0.008f;
constexpr float kWheelPerPoint = 0.01f;
constexpr float kKeyYaw = 0.08f;
constexpr float kKeyPitch = 0.06f;
// cot(0.75 / 2), far / (near − far) and near × far / (near − far) for near
// 0.05 and far 50.
constexpr float kFocal = 2.5404789f;
constexpr float kDepthScale = -1.001001f;
constexpr float kDepthOffset = -0.05005005f;

Vec3 sub3(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot3(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross3(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalise3(const Vec3& v) {
  const float length = std::sqrt(dot3(v, v));
  return {v[0] / length, v[1] / length, v[2] / length};
}

Mat4 multiply4(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      // Storage is column-major: element (row, col) sits at 4 * col + row, so out = a × b.
      for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * col + k];
      out[4 * col + row] = sum;
    }
  return out;
}

}  // namespace

void WaterfallCamera::drag(double dx, double dy) {
  // Yaw is never wrapped or clamped; only pitch is held between its limits.
  yaw -= static_cast<float>(dx) * kDragPerPoint;
  pitch = std::min(std::max(pitch + static_cast<float>(dy) * kDragPerPoint, kMinPitch), kMaxPitch);
}

void WaterfallCamera::wheel(double dy) {
  distance = std::min(std::max(distance - static_cast<float>(dy) * kWheelPerPoint, kMinDistance), kMaxDistance);
}

void WaterfallCamera::key(WaterfallKey key) {
  switch (key) {
    case WaterfallKey::left:
      yaw -= kKeyYaw;
      break;
    case WaterfallKey::right:
      yaw += kKeyYaw;
      break;
    case WaterfallKey::down:
      pitch = std::max(pitch - kKeyPitch, kMinPitch);
      break;
    case WaterfallKey::up:
      pitch = std::min(pitch + kKeyPitch, kMaxPitch);
      break;
  }
}

Vec3 WaterfallCamera::eye() const {
  // Yaw 0 and pitch 0 put the eye at the target plus (0, 0, distance); a positive pitch raises it.
  return {kTarget[0] + distance * (std::sin(yaw) * std::cos(pitch)), kTarget[1] + distance * std::sin(pitch),
          kTarget[2] + distance * (std::cos(yaw) * std::cos(pitch))};
}

Mat4 look_at(const Vec3& eye, const Vec3& target) {
  const Vec3 f = normalise3(sub3(target, eye));
  // The side vector comes from the view direction and world up (0, 1, 0). Up is rebuilt from side
  // and forward so that all three are orthogonal.
  const Vec3 s = normalise3(cross3(f, {0, 1, 0}));
  const Vec3 u = cross3(s, f);
  // Rows s, u and −f; the last column moves the eye to the origin.
  return {s[0], u[0], -f[0], 0, s[1],          u[1],          -f[1],        0,
          s[2], u[2], -f[2], 0, -dot3(s, eye), -dot3(u, eye), dot3(f, eye), 1};
}

Mat4 waterfall_mvp(const WaterfallCamera& camera, float aspect) {
  // This is a perspective projection with x scaled by focal / aspect; the −1 copies −z into w for
  // the divide.
  const Mat4 projection{kFocal / aspect, 0, 0, 0, 0, kFocal, 0, 0, 0, 0, kDepthScale, -1, 0, 0, kDepthOffset, 0};
  return multiply4(projection, look_at(camera.eye(), kTarget));
}

float waterfall_aspect(double width, double height) {
  // Each side counts as at least 1, so a zero-size view never divides by zero.
  return static_cast<float>(std::max(width, 1.0) / std::max(height, 1.0));
}

}  // namespace tonvel_ui::core
