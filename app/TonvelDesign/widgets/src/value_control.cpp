#include "tonvel_design/widgets/value_control.hpp"

#include <QAccessible>
#include <QMouseEvent>
#include <cmath>

namespace tonvel_design::widgets {

ValueControl::ValueControl(const QString& label, QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(label);
}

ValueControl::~ValueControl() {
  // A strip rebuilt in the middle of a drag: whoever heard the edit begin
  // hears it end. The drag itself went with the derived control.
  if (editing_) {
    editing_ = false;
    emit editingChanged(false);
  }
}

void ValueControl::set_value(double value) {
  if (value == value_) return;
  value_ = value;
  announce_value(*this, value);
  update();
}

void ValueControl::begin_edit() {
  if (editing_) return;
  editing_ = true;
  emit editingChanged(true);
}

void ValueControl::end_edit() {
  if (dragging()) end_drag();
  if (!editing_) return;
  editing_ = false;
  emit editingChanged(false);
}

void ValueControl::write(double value) {
  value_ = value;
  announce_value(*this, value);
  update();
  emit valueEdited(value);
}

void ValueControl::edit_once(double value) {
  if (editing_) return write(value);
  begin_edit();
  write(value);
  end_edit();
}

void ValueControl::accessible_adjust(bool increment) { edit_once(adjusted(value_, increment)); }

void ValueControl::accessible_set(double number) {
  const AccessibleRange range = accessible_range();
  edit_once(std::fmax(range.minimum, std::fmin(number, range.maximum)));
}

void ValueControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  if (swallow_release_) {
    swallow_release_ = false;
    return;
  }
  if (dragging()) end_edit();
}

void ValueControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  // Qt sends press, release, double click, release: the first click was a
  // drag of its own, the double click is one edit writing 0 whatever the
  // range, and the release after it ends nothing.
  end_edit();
  swallow_release_ = true;
  edit_once(0);
}

void ValueControl::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void ValueControl::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void ValueControl::hideEvent(QHideEvent* e) {
  // A hidden control gets no release: the drag ends here.
  end_edit();
  swallow_release_ = false;
  QWidget::hideEvent(e);
}

void ValueControl::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) end_edit();
  QWidget::changeEvent(e);
}

}  // namespace tonvel_design::widgets
