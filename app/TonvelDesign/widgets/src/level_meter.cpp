#include "tonvel_design/widgets/level_meter.hpp"

#include <QPainter>

#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
  install_accessible_values();
  setAccessibleName(QString::fromUtf8(core::kLevelMeterAccessibleName));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LevelMeter::set_values(const core::LevelMeterValues& values) {
  values_ = values;
  update();
}

QString LevelMeter::accessible_value() const {
  return QString::fromStdString(
      core::level_meter_accessible_value(values_.peakLeft, values_.peakRight));
}

QSize LevelMeter::sizeHint() const { return values_.vertical ? QSize(14, 160) : QSize(160, 14); }

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, core::level_meter_display(values_, width(), height(), appearance_of(*this)));
}

}  // namespace tonvel_design::widgets
