#pragma once
// Which frames the wave editor's waveform shows: the frame at its left edge
// and the frames per point of width; and the gestures that move them (a
// drag that selects frames, the wheel that pans or zooms around the
// pointer, a pinch). n is the number of frames of the signal shown.

#include <cstdint>
#include <optional>

namespace tonvel_ui::core {

// A half-open range of frames [lower, upper).
struct FrameRange {
  std::int64_t lower = 0;
  std::int64_t upper = 0;

  std::int64_t count() const { return upper - lower; }

  bool operator==(const FrameRange&) const = default;
};

struct WaveViewport {
  // Twenty points per sample at the deepest zoom.
  static constexpr double kMinFramesPerPoint = 0.05;
  // Below this width the view neither fits nor bounds its zoom by its width.
  static constexpr double kLeastWidth = 10;
  // A wheel step of one point zooms by e^0.01.
  static constexpr double kZoomPerPoint = 0.01;

  // The frame at the left edge, possibly fractional; never negative.
  double start = 0;
  double frames_per_point = 100;

  // The frame under a position x points from the left edge: rounded, halves
  // away from zero, and within 0 … n.
  std::int64_t frame_at(double x, std::int64_t n) const;

  // The nearest allowed start: never before the first frame, and never so
  // far that the last frame leaves the right edge of a view of `width`.
  double clamp_start(double candidate, double width, std::int64_t n) const;

  // Zooms in by `factor` (out below 1) keeping the frame under x in place:
  // down to kMinFramesPerPoint, up to the whole signal in the width (or 1
  // frame per point for a signal narrower than the view).
  void zoom(double factor, double x, double width, std::int64_t n);

  // The whole signal in the width; nothing for an empty signal or a view of
  // kLeastWidth points or less.
  void fit(double width, std::int64_t n);

  // The wheel: with the zoom modifier (Alt or Ctrl) it zooms by e^(dy·0.01)
  // around x, taking dx when dy is 0 (the X server turns Alt+wheel into a
  // horizontal scroll); otherwise it pans by the larger of the two deltas,
  // a positive one towards earlier frames.
  void scroll(double dx, double dy, bool zoom_modifier, double x, double width, std::int64_t n);

  // A pinch of magnification m zooms by m + 1 around x.
  void magnify(double magnification, double x, double width, std::int64_t n);

  bool operator==(const WaveViewport&) const = default;
};

// Selecting by dragging: the frame where the drag began is the anchor, and
// the selection runs between it and the frame under the pointer; none while
// they are the same frame, so a click without a move clears the selection.
struct WaveDrag {
  std::optional<std::int64_t> anchor;

  // At every change of the drag, from its start and current positions.
  std::optional<FrameRange> moved(double start_x, double current_x, const WaveViewport& view, std::int64_t n);
  // The drag ended; the selection stays.
  void ended() { anchor.reset(); }
};

}  // namespace tonvel_ui::core
