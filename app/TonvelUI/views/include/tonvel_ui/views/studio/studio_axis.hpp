#pragma once
// The studio's time axis as one value its views share: the workspace owns
// it, the timeline (and the piano roll below it) read it and change it
// through it, and every view that shows time redraws when it changes. A
// view that lays out time left of nothing else uses it as it is; both the
// timeline and the piano roll start their time area right of the 188-point
// header column.

#include <QObject>

#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::views {

class StudioAxis final : public QObject {
  Q_OBJECT

 public:
  explicit StudioAxis(QObject* parent = nullptr) : QObject(parent) {}

  const core::TimeAxis& value() const { return value_; }
  // Signals only when the value changes.
  void set(const core::TimeAxis& axis) {
    if (axis == value_) return;
    value_ = axis;
    emit changed();
  }

 signals:
  void changed();

 private:
  core::TimeAxis value_ = core::TimeAxis::initial();
};

}  // namespace tonvel_ui::views
