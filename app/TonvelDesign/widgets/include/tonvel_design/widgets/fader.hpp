#pragma once
// The vertical gain fader over a level in dB: relative drags (Shift for
// fine), Up/Down arrows (Shift for 0.1 dB steps), double click to 0 dB, and
// assistive increments of 1 dB.

#include <optional>

#include "tonvel_design/core/fader.hpp"
#include "tonvel_design/widgets/value_control.hpp"

namespace tonvel_design::widgets {

class Fader : public ValueControl {
  Q_OBJECT

 public:
  Fader(core::FaderRange range, const QString& label, QWidget* parent = nullptr);

  core::FaderRange range() const { return range_; }

  QString accessible_value() const override;
  AccessibleRange accessible_range() const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  double adjusted(double value, bool increment) const override;
  bool dragging() const override { return drag_start_.has_value(); }
  void end_drag() override { drag_start_.reset(); }

  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  core::FaderRange range_;
  std::optional<double> drag_start_;  // taper position where the drag began
  double press_y_ = 0;
};

}  // namespace tonvel_design::widgets
