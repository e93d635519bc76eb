#pragma once
// The stereo level meter widget: replays the meter's drawing for the levels
// it is given. It keeps no ballistics; the caller's MeterLevel does.
//
// The meter repaints at every meter tick, so it draws cheaply: the empty
// tracks are kept in a pixmap (per size, appearance and pixel ratio), only
// the part of the bars that moved is repainted, and a meter told the solid
// colour it stands on paints every pixel itself, so that nothing beneath it
// repaints with it.

#include <QPixmap>
#include <QWidget>
#include <optional>

#include "tonvel_design/core/level_meter.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_design::widgets {

class LevelMeter : public QWidget, public AccessibleValue {
  Q_OBJECT

 public:
  explicit LevelMeter(QWidget* parent = nullptr);

  const core::LevelMeterValues& values() const { return values_; }
  void set_values(const core::LevelMeterValues& values);

  // The solid token colour the parent paints under the meter, or none when
  // what lies beneath is not one colour. With a colour the meter is opaque.
  void set_backdrop(std::optional<core::ColorToken> token);

  QString accessible_value() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct StillKey {
    QSize size;
    qreal ratio = 0;
    core::Appearance appearance = core::Appearance::light;
    bool vertical = true;
    std::optional<core::ColorToken> backdrop;
    bool operator==(const StillKey&) const = default;
  };
  const QPixmap& still(const StillKey& key);

  core::LevelMeterValues values_;
  std::optional<core::ColorToken> backdrop_;
  QPixmap still_;
  std::optional<StillKey> still_key_;
};

}  // namespace tonvel_design::widgets
