#pragma once
// Buttons of which exactly one is chosen (the workspace picker, the file
// tabs, the studio's dock picker) read as page tabs in a tab list: the
// chosen one is selected, and pressing one chooses it as a click does. Qt
// reads checkable buttons as check boxes, whose toggle action flips the
// check mark without choosing anything.
//
// The keyboard treats them as one control, like a tab bar: Tab stops once
// among the tabs of one list (the buttons with one parent), at the chosen
// one (at each of them while none is chosen), and the arrow keys choose the
// tab beside it. Tabs that take no keyboard focus stay without it.
// The tabs follow their own toggled signal: an owner that sets the chosen
// tab does so with its signals let through.
//
// Either call may come after the widget was given a name: an interface Qt
// made for it before is dropped, so that the next one is the tab's.

class QAbstractButton;
class QWidget;

namespace tonvel_design::widgets {

// The container that holds the tabs.
void present_as_tab_list(QWidget& list);

// A checkable button: selected while checked, pressed by a click.
void present_as_tab(QAbstractButton& button);

}  // namespace tonvel_design::widgets
