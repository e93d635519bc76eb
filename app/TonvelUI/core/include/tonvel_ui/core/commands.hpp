#pragma once
// Every command of a document window, one row each, in menu order: its
// menu, title, shortcut, whether it needs the window's model, what its
// check mark shows, and how the command palette lists it. The menus, the
// shortcuts, the command palette, the toolbar and the keys the code editor
// leaves to the window are all read from this table; the window's one
// runner performs the commands.
//
// A shortcut lives in a key context: a window's row has its key in every
// workspace; a workspace's row (the documentation's toolbar keys, the
// assistant's Compose and Stop) has its key only while that workspace
// shows, and there takes it from a window row with the same key, which
// runs when the workspace declines the command. No two rows of one context
// share a key sequence: the toolkit fires neither of two live shortcuts
// with one sequence, so the table is checked when compiled.
//
// Titles that follow the model ("Play" / "Pause", "Undo Cycle") and the
// enabled and checked states come from the functions below, so they can be
// shown (and tested) with and without a model.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/space.hpp"

namespace tonvel_ui::core {

// The menus in menu-bar order; `none` holds the rows no menu lists: the
// palette's own and the workspaces' keys.
enum class Menu { file, edit, view, composition, transport, none };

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
  // The palette alone
  discardNoteEdits,
  // The documentation workspace's toolbar keys
  manualBack,
  manualForward,
  previousChapter,
  nextChapter,
  searchManual,
  // The assistant workspace's keys: Compose while it is shown, and Stop of
  // a reply that is running
  compose,
  stopReply,
};

// What a toggle's check mark shows.
enum class Check { none, liveReload, cycle, metronome };

struct CommandRow {
  Command command;
  Menu menu;
  // Stable and unique ("compile", "space-score"): the menu item's and the
  // palette entry's id.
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
  // The symbol of its palette entry and toolbar button.
  std::string_view symbol = {};
  // Its place in the palette's list of commands, from 1; 0 when the
  // palette does not list it.
  int palette = 0;
  // The workspace whose own key the shortcut is (its key context): live
  // only while that workspace shows. None for a window's row, whose key is
  // live in every workspace but where a workspace's row takes it.
  std::optional<Space> workspace = std::nullopt;
};

// The rows, menus in the order above, rows in menu order.
std::span<const CommandRow> command_table();
// The row of a command that has one row (every command but showSpace).
const CommandRow& command_row(Command command);
// The showSpace row of a workspace.
const CommandRow& space_command(Space space);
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

// The palette's rows, in the palette's order.
std::vector<const CommandRow*> palette_rows(std::span<const CommandRow> rows = command_table());
// A row's title in the palette: toggles say what they do ("Toggle Cycle",
// "Turn Live Reload Off"), workspaces "Show" and their title.
std::string palette_title(const CommandRow& row, const CommandContext& context);

// Whether two shortcut texts name one key sequence: the modifiers in any
// order, names in any case ("shift+ctrl+f" is "Ctrl+Shift+F"). Empty texts
// name none.
bool same_keys(std::string_view a, std::string_view b);

// Two rows of one key context whose shortcuts name one key sequence, by
// their ids.
struct KeyClash {
  std::string_view first;
  std::string_view second;
};
// The first clash among `rows`, or none. The table itself has none (checked
// when compiled); a workspace's row that shares a window row's key is no
// clash, since it takes the key while its workspace shows.
std::optional<KeyClash> key_clash(std::span<const CommandRow> rows = command_table());
// Whether the row's shortcut is live while `shown` is the window's
// workspace: a workspace's row in its own workspace; a window's row unless
// a row of `shown` has its key.
bool key_live(const CommandRow& row, Space shown, std::span<const CommandRow> rows = command_table());
// The window's row whose key a workspace's row takes, which runs when the
// workspace declines the command; none for a window's row, or for a key no
// window row has.
const CommandRow* shadowed_row(const CommandRow& row, std::span<const CommandRow> rows = command_table());

// The commands the focused text field performs itself (undo, redo and the
// clipboard's): its own editing keys.
bool performed_by_focus(Command command);
// The shortcuts that belong to the window wherever the focus is: every
// shortcut of `rows` (in any key context) but those the focused field
// performs itself. A text field that would take one of them for itself
// (Ctrl+K deletes to the end of the line) lets it through.
std::vector<std::string_view> window_shortcuts(std::span<const CommandRow> rows = command_table());

}  // namespace tonvel_ui::core
