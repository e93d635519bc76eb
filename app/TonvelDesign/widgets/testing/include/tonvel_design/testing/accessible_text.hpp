#pragma once
// What the accessibility bridge of Linux reads of an element: its content
// through the text interface (it never sends text(QAccessible::Value)), and
// a control's value in numbers through the value interface.

#include <QAccessible>
#include <QList>

namespace tonvel_design::qt_testing {

inline QString accessible_text(QObject* object) {
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(object)->textInterface();
  return text ? text->text(0, text->characterCount()) : QString();
}

// Current, minimum, maximum and step; empty without a value interface.
inline QList<double> accessible_numbers(QObject* object) {
  QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(object)->valueInterface();
  if (!value) return {};
  return {value->currentValue().toDouble(), value->minimumValue().toDouble(), value->maximumValue().toDouble(),
          value->minimumStepSize().toDouble()};
}

}  // namespace tonvel_design::qt_testing
