#pragma once
// The play position as bar and beat and as time, on a small well in the
// toolbar. One accessible element "Position" whose value reads "bar 12.3,
// 0:41.250"; objectName "position-readout".

#include <QWidget>

#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_ui::models {
class CompileCycle;
class Transport;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class PositionReadout : public QWidget, public tonvel_design::widgets::AccessibleValue {
  Q_OBJECT

 public:
  PositionReadout(const models::Transport& transport, const models::CompileCycle& cycle, QWidget* parent = nullptr);

  QString bar_beat_text() const;
  QString time_text() const;
  QString accessible_value() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const models::Transport& transport_;
  const models::CompileCycle& cycle_;
};

}  // namespace tonvel_ui::views
