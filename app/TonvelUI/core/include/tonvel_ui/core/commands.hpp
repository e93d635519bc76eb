#pragma once
// Every command of a document window's menus, one row each, in menu order:
// its menu, title, shortcut, whether it needs the window's model and what
// its check mark shows. The menus, the shortcuts and the command palette
// are all built from this table; only the action of each command lives
// with the window. Titles that follow the model ("Play" / "Pause", "Undo
// Cycle") and the enabled and checked states come from the functions below,
// so they can be shown (and tested) with and without a model.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_ui/core/space.hpp"

namespace tonvel_ui::core {

enum class Menu { file, edit, view, composition, transport };

enum class Command {
  // File
  newProject,
  newSource,
  open,
  save,
  saveAs,
  close,
  settings,
  quit,
  // Edit
  undo,
  redo,
  cut,
  copy,
  paste,
  selectAll,
  commandPalette,
  openQuickly,
  findInProject,
  // View: one row per workspace, then the floating mixer
  showSpace,
  detachMixer,
  // Composition
  compile,
  formatSource,
  jumpToDefinition,
  liveReload,
  render,
  exportMidi,
  exportMusicXml,
  // Transport
  playPause,
  stop,
  returnToStart,
  cycle,
  metronome,
};

// What a toggle's check mark shows.
enum class Check { none, liveReload, cycle, metronome };

struct CommandRow {
  Command command;
  Menu menu;
  // Stable and unique ("compile", "space-score"): the palette's entry id.
  std::string_view id;
  // The English title, also the key of its translation.
  std::string_view title;
  // Portable key-sequence text ("Ctrl+Shift+Return"); empty for none.
  std::string_view shortcut;
  // Enabled only while the window has a model (a document window is in
  // front); the others are always enabled.
  bool needs_model = true;
  Check check = Check::none;
  // The workspace a showSpace row switches to.
  std::optional<Space> space;
  // A separator follows this row in its menu.
  bool separator_after = false;
};

// The rows, menus in the order above, rows in menu order.
std::span<const CommandRow> command_table();
const CommandRow& command_row(std::string_view id);
// The row with `id`, or none.
const CommandRow* find_command(std::string_view id);

// What the titles, marks and enabled states read of the window.
struct CommandContext {
  bool has_model = false;
  bool playing = false;
  bool live_reload = true;
  bool cycle = false;
  bool metronome = false;
  // The undo manager's next steps, with their action names.
  bool can_undo = false;
  bool can_redo = false;
  std::string undo_name;
  std::string redo_name;
};

std::string_view menu_title(Menu menu);
std::string command_title(const CommandRow& row, const CommandContext& context);
bool command_enabled(const CommandRow& row, const CommandContext& context);
// None for a row that is not a toggle.
std::optional<bool> command_checked(const CommandRow& row, const CommandContext& context);

}  // namespace tonvel_ui::core
