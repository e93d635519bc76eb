#pragma once
// The keys a text field leaves to its window: the shortcuts of the command
// table's rows but those the field performs itself (undo, redo, the
// clipboard's). The code editor asks here, so that moving a shortcut in the
// table moves what it lets through.

#include <span>

#include "tonvel_ui/core/commands.hpp"

class QKeyEvent;

namespace tonvel_ui::views {

// Whether the key press is one of those shortcuts of `rows`. The keypad's
// Enter counts as Return, and the keypad modifier is ignored.
bool is_window_shortcut(const QKeyEvent& event, std::span<const core::CommandRow> rows = core::command_table());

}  // namespace tonvel_ui::views
