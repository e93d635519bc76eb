#include "tonvel_design/widgets/fader.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace fader = core::fader;

Fader::Fader(core::FaderRange range, const QString& label, QWidget* parent)
    : ValueControl(label, parent), range_(range) {
  setMinimumWidth(static_cast<int>(fader::kMinWidth));
}

QString Fader::accessible_value() const {
  return QString::fromStdString(fader::accessible_value(value(), range_));
}

AccessibleRange Fader::accessible_range() const {
  return {range_.lower, range_.upper, fader::kAdjustStep};
}

double Fader::adjusted(double value, bool increment) const {
  return fader::adjust_level(value, increment, range_);
}

QSize Fader::sizeHint() const { return {static_cast<int>(fader::kMinWidth), 160}; }
QSize Fader::minimumSizeHint() const {
  return {static_cast<int>(fader::kMinWidth), static_cast<int>(fader::kCapHeight)};
}

void Fader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, fader::display(value(), range_, width(), height(), hasFocus(), appearance_of(*this)));
}

void Fader::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  // The press is the drag's first change: the cap does not jump, but the
  // level is written once through the taper, rounded and brought in range.
  drag_start_ = fader::taper(value(), range_);
  press_y_ = e->position().y();
  begin_edit();
  write(fader::level(*drag_start_, range_));
}

void Fader::mouseMoveEvent(QMouseEvent* e) {
  if (!drag_start_) return QWidget::mouseMoveEvent(e);
  // The fine modifier is read at every change, not only when the drag began.
  const bool fine = e->modifiers().testFlag(Qt::ShiftModifier);
  write(fader::drag_level(*drag_start_, e->position().y() - press_y_, fader::travel(height()), fine,
                          range_));
}

void Fader::keyPressEvent(QKeyEvent* e) {
  const bool up = e->key() == Qt::Key_Up;
  if (!up && e->key() != Qt::Key_Down) return e->ignore();  // menu shortcuts pass
  edit_once(fader::key_level(value(), up, e->modifiers().testFlag(Qt::ShiftModifier), range_));
  e->accept();
}

}  // namespace tonvel_design::widgets
