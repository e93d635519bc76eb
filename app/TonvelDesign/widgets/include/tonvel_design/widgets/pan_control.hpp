#pragma once
// The horizontal pan control. The knob jumps to the pointer and snaps to the
// centre near it; Left/Right arrows step by 0.05, a double click centres,
// assistive actions step by 0.1.

#include "tonvel_design/widgets/value_control.hpp"

namespace tonvel_design::widgets {

class PanControl : public ValueControl {
  Q_OBJECT

 public:
  explicit PanControl(const QString& label, QWidget* parent = nullptr);

  QString accessible_value() const override;
  AccessibleRange accessible_range() const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  double adjusted(double value, bool increment) const override;
  bool dragging() const override { return dragging_; }
  void end_drag() override { dragging_ = false; }

  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void drag_to(double x);

  bool dragging_ = false;
};

}  // namespace tonvel_design::widgets
