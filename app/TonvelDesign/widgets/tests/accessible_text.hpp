#pragma once
// What the accessibility bridge of Linux reads as an element's content: its
// text interface, not text(QAccessible::Value), which it never sends.

#include <QAccessible>

namespace tonvel_design::widgets::test_support {

inline QString accessible_text(QObject* object) {
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(object)->textInterface();
  return text ? text->text(0, text->characterCount()) : QString();
}

}  // namespace tonvel_design::widgets::test_support
