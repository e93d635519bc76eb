/*
 * Decides whether a key event is one of the window's shortcuts. It parses the window-shortcut
 * texts of the command rows as portable key sequences, then compares the event's modifiers and key
 * against the combinations found.
 */
#include "tonvel_ui/views/window_shortcuts.hpp"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <vector>

#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// The key combinations of the rows' window shortcuts.
std::vector<QKeyCombination> window_keys(std::span<const core::CommandRow> rows) {
  std::vector<QKeyCombination> keys;
  for (std::string_view text : core::window_shortcuts(rows)) {
    const QKeySequence sequence(qt_text(text), QKeySequence::PortableText);
    // Sequences of several chords are dropped, so only single-combination shortcuts can ever
    // match.
    if (sequence.count() == 1) keys.push_back(sequence[0]);
  }
  return keys;
}

}  // namespace

bool is_window_shortcut(const QKeyEvent& event, std::span<const core::CommandRow> rows) {
  // The table's own keys are read once; a table given for a test each time.
  static const std::vector<QKeyCombination> table_keys = window_keys(core::command_table());
  // The command table is recognised by the identity of its storage, not by its contents. Any other
  // span is parsed again on each call.
  const bool is_table = rows.data() == core::command_table().data() && rows.size() == core::command_table().size();
  const std::vector<QKeyCombination> given = is_table ? std::vector<QKeyCombination>() : window_keys(rows);
  const std::vector<QKeyCombination>& keys = is_table ? table_keys : given;

  // The keypad flag is removed and Enter is mapped to Return, so the keypad's Enter matches a
  // shortcut written with Return.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  const auto key = static_cast<Qt::Key>(event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key());
  return std::find(keys.begin(), keys.end(), QKeyCombination(mods, key)) != keys.end();
}

}  // namespace tonvel_ui::views
