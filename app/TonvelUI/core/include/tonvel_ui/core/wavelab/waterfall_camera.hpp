#pragma once
// The waterfall's orbit camera: it circles the unit box of the picture
// (frequency across, level up, time from back to front) at a yaw, a pitch
// above the floor and a distance, and the mouse, wheel and arrow keys move
// it. Its matrices are in single precision, as the graphics card takes
// them: column-major, each column four floats.

#include <array>

namespace tonvel_ui::core {

// m[4 × column + row].
using Mat4 = std::array<float, 16>;
using Vec3 = std::array<float, 3>;

enum class WaterfallKey { left, right, down, up };

struct WaterfallCamera {
  static constexpr float kMinPitch = 0.03f;
  static constexpr float kMaxPitch = 1.45f;
  static constexpr float kMinDistance = 1.2f;
  static constexpr float kMaxDistance = 8.0f;

  // Radians about the vertical axis; unbounded.
  float yaw = -0.55f;
  // Radians above the floor.
  float pitch = 0.42f;
  // World units from the target.
  float distance = 2.6f;

  // A drag of dx, dy points (dy growing downwards raises the eye).
  void drag(double dx, double dy);
  // A wheel of dy points; a positive one moves the eye closer.
  void wheel(double dy);
  // An arrow key turns (left, right) or tilts (down, up) the camera.
  void key(WaterfallKey key);

  // Where the eye stands: the target (0.5, 0.3, 0.5) plus the distance
  // along the yaw and pitch.
  Vec3 eye() const;

  bool operator==(const WaterfallCamera&) const = default;
};

// A right-handed view matrix looking from `eye` at `target`, up (0, 1, 0).
Mat4 look_at(const Vec3& eye, const Vec3& target);

// Projection × view for a drawable of that aspect (width over height): a
// vertical field of view of 0.75 radians, near plane 0.05, far plane 50,
// depth 0…1. Without a depth test GL's -1…1 depth only moves the near plane
// nearer, so the same matrix serves.
Mat4 waterfall_mvp(const WaterfallCamera& camera, float aspect);

// max(width, 1) / max(height, 1).
float waterfall_aspect(double width, double height);

}  // namespace tonvel_ui::core
