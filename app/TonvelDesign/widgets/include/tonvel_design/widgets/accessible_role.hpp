#pragma once
// A widget read in the role of what it shows, where Qt would read a plain
// widget or frame as a window or a filler: a group of parts read together
// (a manual's example with its buttons, a table), a separator (a line drawn
// between parts). The widget keeps its name and its children.
//
// The call may come after the widget was given a name: an interface Qt made
// for it before is dropped, so that the next one has the role.

#include <QAccessible>

class QWidget;

namespace tonvel_design::widgets {

void present_in_role(QWidget& widget, QAccessible::Role role);

}  // namespace tonvel_design::widgets
