#pragma once
// A checkable control over a yes/no state of a model. The control acts on
// every change of its mark, whatever made it: a click, a key, an
// accessibility action (Toggle changes the mark without a click), or code.
// A mark that differs from the model's state asks `set` for the new state;
// afterwards the control shows the model's state again, so a change the
// model refuses takes the mark back. A mark set from the model matches it
// and asks for nothing, so no change acts twice.

#include <QAbstractButton>
#include <functional>

namespace tonvel_ui::views {

void bind_check(QAbstractButton& button, std::function<bool()> state, std::function<void(bool)> set);

}  // namespace tonvel_ui::views
