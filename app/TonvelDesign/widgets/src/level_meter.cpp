/*
 * Draws a level meter in two layers. The tracks are rendered into a cached pixmap that is rebuilt
 * only when its size, pixel ratio, appearance, orientation or backdrop changes. The level bars are
 * replayed over the tracks on every paint, from display lists built by core. set_values repaints
 * only the area that core reports as changed. set_backdrop switches the widget between opaque and
 * blended painting.
 */
#include "tonvel_design/widgets/level_meter.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/qt_text.hpp"

namespace tonvel_design::widgets {

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
  setAccessibleName(qt_text(core::kLevelMeterAccessibleName));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LevelMeter::set_values(const core::LevelMeterValues& values) {
  // The changed area is worked out before values_ is overwritten, because it compares the old
  // values with the new ones.
  const core::RectF changed = core::level_meter_changed_area(values_, values, width(), height());
  values_ = values;
  // An empty or NaN area means nothing visible moved; the new values are still kept.
  if (!(changed.w > 0) || !(changed.h > 0)) return;
  // Whole pixels around the change: its edges are antialiased into the
  // pixels they cross.
  const int left = static_cast<int>(std::floor(changed.x)) - 1;
  const int top = static_cast<int>(std::floor(changed.y)) - 1;
  const int right = static_cast<int>(std::ceil(changed.x + changed.w)) + 1;
  const int bottom = static_cast<int>(std::ceil(changed.y + changed.h)) + 1;
  // Example: a change of {10.3, 20.0, 4.2, 0.5} gives left 9, top 19, right 16 and bottom 22, so
  // QRect(9, 19, 7, 3).
  update(QRect(left, top, right - left, bottom - top));
}

void LevelMeter::set_backdrop(std::optional<core::ColorToken> token) {
  if (token == backdrop_) return;
  backdrop_ = token;
  // With a backdrop the pixmap is filled opaquely, so Qt need not paint the parent underneath
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent, token.has_value());
  update();
}

QString LevelMeter::accessible_value() const {
  return QString::fromStdString(
      core::level_meter_accessible_value(values_.peakLeft, values_.peakRight));
}

QSize LevelMeter::sizeHint() const { return values_.vertical ? QSize(14, 160) : QSize(160, 14); }

const QPixmap& LevelMeter::still(const StillKey& key) {
  // The cache holds a single pixmap; any change in the key rebuilds it.
  if (still_key_ == key) return still_;
  // The pixmap is sized in device pixels, so 160x14 at ratio 1.5 becomes 240x21.
  still_ = QPixmap(QSize(static_cast<int>(std::ceil(key.size.width() * key.ratio)),
                         static_cast<int>(std::ceil(key.size.height() * key.ratio))));
  still_.setDevicePixelRatio(key.ratio);
  still_.fill(key.backdrop ? to_qcolor(core::color(*key.backdrop, key.appearance)) : QColor(Qt::transparent));
  QPainter p(&still_);
  replay(p, core::level_meter_track_display(key.vertical, key.size.width(), key.size.height(), key.appearance));
  p.end();
  still_key_ = key;
  return still_;
}

void LevelMeter::paintEvent(QPaintEvent*) {
  const core::Appearance ap = appearance_of(*this);
  const QPixmap& tracks = still(StillKey{size(), devicePixelRatioF(), ap, values_.vertical, backdrop_});
  // The painter is clipped to the region asked for: only that much of the
  // tracks is copied and only the bars inside it are filled.
  QPainter p(this);
  // With an opaque backdrop the pixmap's pixels replace what is there instead of blending with it.
  if (backdrop_) p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawPixmap(0, 0, tracks);
  // The bars must blend over the tracks, not replace them.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  replay(p, core::level_meter_level_display(values_, width(), height(), ap));
}

}  // namespace tonvel_design::widgets
