#pragma once
// The timeline's lanes area: one lane per track with its notes, stem,
// clips and automation, drawn from the core's lanes display list and kept
// between repaints (a moving playhead only copies it back). Clicks and
// double clicks are handed to the owner with the point in the canvas's own
// coordinates; the first click of a double click already counts as a click.
// One accessible element, "Track lanes", whose value counts the tracks.

#include <functional>

#include "tonvel_ui/views/studio/time_canvas.hpp"

namespace tonvel_ui::views {

class LanesCanvas final : public TimeCanvas {
  Q_OBJECT

 public:
  explicit LanesCanvas(QWidget* parent = nullptr);

  // Called with the point and whether it was a double click.
  void set_tap_handler(std::function<void(QPointF point, bool reveal)> handler) { tap_ = std::move(handler); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::function<void(QPointF, bool)> tap_;
};

}  // namespace tonvel_ui::views
