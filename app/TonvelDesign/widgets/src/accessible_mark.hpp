#pragma once
// How the widgets of this library give a widget of any class an accessible
// reading of their own: a dynamic property marks the widget, and a factory
// that reads the mark makes its interface. Qt keeps the first interface it
// makes for a widget, so one made before the mark is dropped: the next one
// asked for comes from the factory.

#include <QAccessible>
#include <QVariant>

class QWidget;

namespace tonvel_design::widgets {

// Installs `factory` (once; later calls do nothing), sets `property` of
// `widget` to `value` and drops the interface made for it before.
void mark_accessible(QWidget& widget, const char* property, const QVariant& value,
                     QAccessible::InterfaceFactory factory);

}  // namespace tonvel_design::widgets
