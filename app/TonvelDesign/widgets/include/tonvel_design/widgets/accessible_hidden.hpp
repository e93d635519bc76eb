#pragma once
// Drawn details that assistive technologies skip (a symbol beside a slider,
// a text that another element already says): the widget reads as not
// showing, so a screen reader passes over it, while it stays on screen. Qt
// reads a label by its text even with an empty name.
//
// The call may come after the widget was given a name: an interface Qt made
// for it before is dropped, so that the next one is the hidden one.

class QWidget;

namespace tonvel_design::widgets {

void hide_from_accessibility(QWidget& widget);

// Whether `widget` was hidden so.
bool hidden_from_accessibility(const QWidget& widget);

}  // namespace tonvel_design::widgets
