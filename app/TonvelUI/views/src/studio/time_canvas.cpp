/*
 * Keeps the plot's drawing cached as an image in device pixels and paints from that cache.
 * scroll_by only records a pending shift. The next paint event moves the cached image by that
 * shift and replays only the strip that shift_picture returns. invalidate, a new painter, a resize
 * or an appearance change instead force a full replay of the display list. Every paint then copies
 * the exposed area out of the cache.
 */
#include "tonvel_ui/views/studio/time_canvas.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <optional>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/picture_shift.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

TimeCanvas::TimeCanvas(const QString& name, QWidget* parent) : PlotCanvas(name, parent) {}

void TimeCanvas::set_painter(Painter painter) {
  dirty_ = true;
  PlotCanvas::set_painter(std::move(painter));
}

void TimeCanvas::invalidate() {
  dirty_ = true;
  update();
}

void TimeCanvas::scroll_by(double dx, double dy) {
  shift_x_ += dx;
  shift_y_ += dy;
  update();
}

void TimeCanvas::paintEvent(QPaintEvent* event) {
  const double ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  const auto appearance = tw::appearance_of(*this);
  std::optional<QRect> strip;
  // A shift is reused only when the cache is current: not dirty, the same pixel size and the same
  // appearance; otherwise the full render below covers it.
  if ((shift_x_ != 0 || shift_y_ != 0) && !dirty_ && picture_.size() == pixels && appearance == appearance_) {
    strip = tw::shift_picture(picture_, shift_x_, shift_y_);
    if (!strip) dirty_ = true;
  }
  // The pending shift is spent on every paint, because a full render starts over and keeps no
  // shift.
  shift_x_ = 0;
  shift_y_ = 0;
  if (strip && !strip->isEmpty()) {
    // Pixel columns map back to widget units by the ratio: at ratio 2, a strip over pixels
    // 200..299 gives left 100 and right 150.
    const double left = strip->left() / ratio;
    const double right = (strip->right() + 1) / ratio;
    // The strip painter draws only the strip's span; when the strip covers the whole width, the
    // full display list is replayed into it instead.
    const bool narrow = strip->width() < picture_.width();
    tw::replay_strip(picture_,
                     strip_painter_ && narrow ? strip_painter_(width(), height(), appearance, left, right) : display_list(),
                     *strip);
    ++strips_;
  }
  if (dirty_ || picture_.size() != pixels || appearance != appearance_) {
    picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    if (!pixels.isEmpty()) {
      QPainter p(&picture_);
      tw::replay(p, display_list());
    }
    dirty_ = false;
    appearance_ = appearance;
    ++renders_;
  }
  QPainter p(this);
  const QRect area = event->rect();
  // The source rectangle is the event rect scaled by the ratio: at ratio 2, an area at (10,5)
  // sized 100×20 reads pixels from (20,10) sized 200×40.
  p.drawImage(area, picture_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
}

}  // namespace tonvel_ui::views
