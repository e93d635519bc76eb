#pragma once
// The stereo level meter widget: replays the meter's drawing for the levels
// it is given. It keeps no ballistics; the caller's MeterLevel does.

#include <QWidget>

#include "tonvel_design/core/level_meter.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

class LevelMeter : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  explicit LevelMeter(QWidget* parent = nullptr);

  const core::LevelMeterValues& values() const { return values_; }
  void set_values(const core::LevelMeterValues& values);

  QString accessible_value() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  core::LevelMeterValues values_;
};

}  // namespace tonvel_design::widgets
