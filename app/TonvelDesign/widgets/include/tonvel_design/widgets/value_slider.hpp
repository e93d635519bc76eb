#pragma once
// A QSlider whose whole-number positions stand for a value in the unit it is
// read in (dB, points per second, percent): assistive technologies get that
// value in numbers and as the text the subclass gives, and step it as the
// slider's single step does. Qt's own slider would hand them the raw
// positions (-60 dB as -600 on -600…0) and no text.

#include <QSlider>

#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

class ValueSlider : public QSlider, public AccessibleValue {
  Q_OBJECT

 public:
  explicit ValueSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

  bool adjustable() const override { return true; }
  void accessible_adjust(bool increment) override;
  double accessible_number() const override { return number_at(value()); }
  AccessibleRange accessible_range() const override;
  // Moves the slider as a user's drag would: valueChanged follows.
  void accessible_set(double number) override;

 protected:
  // The value at a slider position, and the position nearest a value.
  virtual double number_at(int position) const = 0;
  virtual int position_of(double number) const = 0;
};

}  // namespace tonvel_design::widgets
