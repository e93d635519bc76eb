/*
 * A pan control built on ValueControl. It paints itself from the core pan display list. Pointer
 * drags and Left/Right keys become values in the range -1 to 1 through core pan functions. Those
 * values are passed on through the base class's editing calls.
 */
#include "tonvel_design/widgets/pan_control.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "tonvel_design/core/pan.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace pan = core::pan;

PanControl::PanControl(const QString& label, QWidget* parent) : ValueControl(label, parent) {
  setFixedHeight(static_cast<int>(pan::kHeight));
}

QString PanControl::accessible_value() const { return QString::fromStdString(pan::text(value())); }

// Reports the range -1 to 1 with core's adjust step.
AccessibleRange PanControl::accessible_range() const { return {-1, 1, pan::kAdjustStep}; }

double PanControl::adjusted(double value, bool increment) const {
  return pan::adjust_value(value, increment);
}

QSize PanControl::sizeHint() const { return {60, static_cast<int>(pan::kHeight)}; }
// A minimum width of 0 lets layouts shrink the control fully; the height stays fixed.
QSize PanControl::minimumSizeHint() const { return {0, static_cast<int>(pan::kHeight)}; }

void PanControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, pan::display(value(), width(), height(), hasFocus(), appearance_of(*this)));
}

void PanControl::drag_to(double x) {
  // Too narrow for any knob travel: the drag is ignored altogether, with no
  // write and no editing calls.
  const auto next = pan::drag_value(x, width());
  if (!next) return;
  dragging_ = true;
  begin_edit();
  write(*next);
}

void PanControl::mousePressEvent(QMouseEvent* e) {
  // Other buttons fall through to the default handling.
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  drag_to(e->position().x());
}

void PanControl::mouseMoveEvent(QMouseEvent* e) {
  // Moves count only while the left button is held; bare hovering goes to the base.
  if (!(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
  drag_to(e->position().x());
}

void PanControl::keyPressEvent(QKeyEvent* e) {
  const bool right = e->key() == Qt::Key_Right;
  // Up, Down and every other key are ignored so that they reach the parent.
  if (!right && e->key() != Qt::Key_Left) return e->ignore();  // no fine step
  // Each arrow press is one whole edit, whereas a drag calls begin_edit on every move.
  edit_once(pan::key_value(value(), right));
  e->accept();
}

}  // namespace tonvel_design::widgets
