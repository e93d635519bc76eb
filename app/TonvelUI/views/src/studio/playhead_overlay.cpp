/*
 * Draws the playhead line over a time canvas and remembers in drawn_ the x where it last painted
 * it. When the transport moves, only the old and new columns are repainted, and only if the x
 * changed. An axis change or a resize recomputes drawn_, and an axis change repaints the whole
 * overlay. Mouse events pass through it to the canvas beneath.
 */
#include "tonvel_ui/views/studio/playhead_overlay.hpp"

#include <QPainter>
#include <QPaintEvent>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/playhead_picture.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

PlayheadOverlay::PlayheadOverlay(models::Transport& transport, StudioAxis& axis, bool head, QWidget* parent)
    : QWidget(parent), transport_(transport), axis_(axis), head_(head) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // Not an element of its own for assistive technologies.
  setAccessibleName({});
  connect(&transport_, &models::Transport::positionChanged, this, &PlayheadOverlay::moved);
  connect(&axis_, &StudioAxis::changed, this, [this] {
    drawn_ = current_x();
    update();
  });
  drawn_ = current_x();
}

std::optional<double> PlayheadOverlay::current_x() const {
  return core::Playhead::x(axis_.value(), transport_.position(), width());
}

void PlayheadOverlay::repaint_column(std::optional<double> x) {
  if (!x) return;
  const auto c = core::Playhead::column(*x, height());
  // Widened by one pixel on each side so the column's partly covered edge pixels are repainted
  // too.
  update(QRectF(c.x, c.y, c.w, c.h).toAlignedRect().adjusted(-1, 0, 1, 0));
}

void PlayheadOverlay::moved() {
  const std::optional<double> now = current_x();
  // An unchanged x, including both being empty, needs no repaint.
  if (now == drawn_) return;
  repaint_column(drawn_);
  drawn_ = now;
  repaint_column(drawn_);
}

// A resized widget is repainted anyway, so only the stored x needs renewing.
void PlayheadOverlay::resizeEvent(QResizeEvent*) { drawn_ = current_x(); }

void PlayheadOverlay::paintEvent(QPaintEvent*) {
  if (!drawn_) return;
  QPainter p(this);
  tw::replay(p, core::Playhead::display(*drawn_, height(), head_, tw::appearance_of(*this)));
}

}  // namespace tonvel_ui::views
