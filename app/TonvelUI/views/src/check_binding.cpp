/*
 * Ties a checkable button to a model's boolean: a toggle is passed to set only when it differs
 * from state(), and the button is then corrected to whatever the model holds.
 */
#include "tonvel_ui/views/check_binding.hpp"

#include <QPointer>

namespace tonvel_ui::views {

void bind_check(QAbstractButton& button, std::function<bool()> state, std::function<void(bool)> set) {
  QObject::connect(&button, &QAbstractButton::toggled, &button,
                   [guard = QPointer<QAbstractButton>(&button), state = std::move(state), set = std::move(set)](bool on) {
                     if (on == state()) return;
                     set(on);
                     // The model's answer may have rebuilt the view.
                     if (!guard) return;
                     const bool now = state();
                     if (guard->isChecked() != now) guard->setChecked(now);
                   });
}

}  // namespace tonvel_ui::views
