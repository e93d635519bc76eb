#include "tonvel_design/widgets/value_control.hpp"

#include <QMouseEvent>

namespace tonvel_design::widgets {

ValueControl::ValueControl(const QString& label, QWidget* parent) : QWidget(parent) {
  install_accessible_values();
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(label);
}

void ValueControl::set_value(double value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void ValueControl::write(double value) {
  value_ = value;
  update();
  emit valueEdited(value);
}

void ValueControl::edit_once(double value) {
  emit editingChanged(true);
  write(value);
  emit editingChanged(false);
}

void ValueControl::accessible_adjust(bool increment) { edit_once(adjusted(value_, increment)); }

void ValueControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  if (swallow_release_) {
    swallow_release_ = false;
    return;
  }
  if (!dragging()) return;
  end_drag();
  emit editingChanged(false);
}

void ValueControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  // Qt sends press, release, double click, release: the first click was a
  // drag of its own, the double click is one edit writing 0 whatever the
  // range, and the release after it ends nothing.
  if (dragging()) {
    end_drag();
    emit editingChanged(false);
  }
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

}  // namespace tonvel_design::widgets
