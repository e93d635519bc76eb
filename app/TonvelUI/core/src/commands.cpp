/*
 * Holds the application's single command table, a constexpr array joined from three parts. The
 * first part is the File and Edit rows. The second is one View row per workspace, with id and
 * shortcut spelled out at compile time. The third holds the remaining rows and the keys that
 * belong to one workspace only. Static checks enforce, at compile time, that rows are grouped in
 * menu order, ids are unique, palette places are dense from 1, and no key is bound twice in one
 * context, using a small chord parser. The public functions search the table and derive titles,
 * enabled or checked state, palette order and which key is live in the shown workspace.
 */
#include "tonvel_ui/core/commands.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace tonvel_ui::core {

namespace {

// A workspace row's id ("space-" and the workspace's identifier) and
// shortcut ("Ctrl+" and its place, 1 to 9), spelled at compile time from
// the workspaces' table.
static_assert(kSpaces.size() <= 9, "workspace shortcuts are Ctrl+1 to Ctrl+9");

// The spelled-out text lives in static constexpr arrays, so the string_views that rows keep into
// them stay valid for the whole program. The arrays are not NUL-terminated and must be read with
// their size. Workspace 0 gets "Ctrl+1", and workspace 8 gets "Ctrl+9".
template <std::size_t I>
struct SpaceCommandText {
  static constexpr std::string_view kPrefix = "space-";
  static constexpr std::string_view kKeyPrefix = "Ctrl+";
  static constexpr auto kId = [] {
    std::array<char, kPrefix.size() + kSpaces[I].raw.size()> out{};
    std::size_t n = 0;
    for (char c : kPrefix) out[n++] = c;
    for (char c : kSpaces[I].raw) out[n++] = c;
    return out;
  }();
  static constexpr auto kKey = [] {
    std::array<char, kKeyPrefix.size() + 1> out{};
    std::size_t n = 0;
    for (char c : kKeyPrefix) out[n++] = c;
    // The single digit is '1' + I, which the nine-workspace limit keeps within '1' to '9'.
    out[n] = static_cast<char>('1' + I);
    return out;
  }();
};

// The palette lists the workspaces after the other commands.
constexpr int kPaletteSpaces = 12;

// Workspace rows need a model, sit in the View menu and take palette places 12 + I, after the
// eleven places used by the other rows. Their `workspace` stays unset, so their keys are global.
template <std::size_t I>
constexpr CommandRow space_row() {
  using Text = SpaceCommandText<I>;
  const SpaceRow& space = kSpaces[I];
  return {Command::showSpace,
          Menu::view,
          std::string_view(Text::kId.data(), Text::kId.size()),
          space.title,
          std::string_view(Text::kKey.data(), Text::kKey.size()),
          true,
          Check::none,
          space.space,
          false,
          space.symbol,
          kPaletteSpaces + static_cast<int>(I)};
}

// Expands to one row per workspace index, in the order of `kSpaces`.
template <std::size_t... I>
constexpr auto space_rows(std::index_sequence<I...>) {
  return std::array<CommandRow, sizeof...(I)>{space_row<I>()...};
}

// A row acting on the window's model; `app` rows act without one.
constexpr CommandRow item(Command command, Menu menu, std::string_view id, std::string_view title,
                          std::string_view shortcut, bool separator_after = false) {
  // Disabled without a model.
  return {command, menu, id, title, shortcut, true, Check::none, std::nullopt, separator_after};
}
constexpr CommandRow app_item(Command command, Menu menu, std::string_view id, std::string_view title,
                              std::string_view shortcut, bool separator_after = false) {
  // Always enabled, even with no model open.
  return {command, menu, id, title, shortcut, false, Check::none, std::nullopt, separator_after};
}
constexpr CommandRow toggle(Command command, Menu menu, std::string_view id, std::string_view title,
                            std::string_view shortcut, Check check, bool separator_after = false) {
  // Carries a check kind, which drives both the checkmark and the palette wording.
  return {command, menu, id, title, shortcut, true, check, std::nullopt, separator_after};
}
// A key of `space` alone, live while it shows; no menu or palette lists it.
constexpr CommandRow workspace_key(Space space, Command command, std::string_view id, std::string_view title,
                                   std::string_view shortcut) {
  // This is the only kind of row that sets `workspace`. It has no menu and palette place 0, so it
  // appears only as a key.
  return {command, Menu::none, id, title, shortcut, true, Check::none, std::nullopt, false, {}, 0, space};
}
// The row as the palette lists it, with its symbol and place.
constexpr CommandRow listed(CommandRow row, std::string_view symbol, int place) {
  // Any place above 0 puts the row in the palette. Places need not follow row order, because
  // `palette_rows` sorts by place.
  row.symbol = symbol;
  row.palette = place;
  return row;
}

// File rows first, then Edit. The menu-order check fails if a row is moved out of its group.
constexpr auto kBeforeSpaces = std::to_array<CommandRow>({
    app_item(Command::newProject, Menu::file, "new", "New", "Ctrl+N"),
    app_item(Command::newSource, Menu::file, "new-file", "New Tonvel File", "Ctrl+Alt+N"),
    app_item(Command::open, Menu::file, "open", "Open\u2026", "Ctrl+O", true),
    item(Command::save, Menu::file, "save", "Save", "Ctrl+S"),
    item(Command::saveAs, Menu::file, "save-as", "Save As\u2026", "Ctrl+Shift+S"),
    item(Command::close, Menu::file, "close", "Close", "Ctrl+W", true),
    app_item(Command::settings, Menu::file, "settings", "Settings\u2026", "Ctrl+,", true),
    app_item(Command::quit, Menu::file, "quit", "Quit", "Ctrl+Q"),

    item(Command::undo, Menu::edit, "undo", "Undo", "Ctrl+Z"),
    item(Command::redo, Menu::edit, "redo", "Redo", "Ctrl+Shift+Z", true),
    item(Command::cut, Menu::edit, "cut", "Cut", "Ctrl+X"),
    item(Command::copy, Menu::edit, "copy", "Copy", "Ctrl+C"),
    item(Command::paste, Menu::edit, "paste", "Paste", "Ctrl+V"),
    item(Command::selectAll, Menu::edit, "select-all", "Select All", "Ctrl+A", true),
    item(Command::commandPalette, Menu::edit, "palette", "Command Palette\u2026", "Ctrl+Shift+P"),
    item(Command::openQuickly, Menu::edit, "open-quickly", "Open Quickly\u2026", "Ctrl+Shift+O"),
    item(Command::findInProject, Menu::edit, "find", "Find in Project\u2026", "Ctrl+Shift+F"),
});

// Built by a lambda so the last workspace row can take the separator. This needs at least one
// workspace, because of `back()`.
constexpr auto kSpaceRows = [] {
  auto rows = space_rows(std::make_index_sequence<kSpaces.size()>());
  rows.back().separator_after = true;
  return rows;
}();

// `detachMixer` continues the View menu after the workspace rows. Composition, Transport and then
// menu-less rows follow. Workspace keys may reuse a global key, such as Ctrl+Shift+F, Ctrl+Return
// and Ctrl+., because the clash check compares keys only within one context.
constexpr auto kAfterSpaces = std::to_array<CommandRow>({
    item(Command::detachMixer, Menu::view, "detach-mixer", "Detach Mixer", ""),

    listed(item(Command::compile, Menu::composition, "compile", "Compile", "Ctrl+B"), "hammer", 1),
    listed(item(Command::formatSource, Menu::composition, "format", "Format Source", "Ctrl+Shift+I"),
           "text.alignleft", 5),
    listed(item(Command::jumpToDefinition, Menu::composition, "definition", "Jump to Definition", "Ctrl+Alt+J"),
           "arrow.turn.down.right", 6),
    listed(toggle(Command::liveReload, Menu::composition, "live-reload", "Live Reload While Playing", "",
                  Check::liveReload, true),
           "arrow.triangle.2.circlepath", 10),
    listed(item(Command::render, Menu::composition, "render", "Render to Audio File\u2026", "Ctrl+E"),
           "square.and.arrow.up.on.square", 7),
    item(Command::exportMidi, Menu::composition, "export-midi", "Export MIDI\u2026", ""),
    item(Command::exportMusicXml, Menu::composition, "export-musicxml", "Export MusicXML\u2026", ""),

    listed(item(Command::playPause, Menu::transport, "play", "Play", "Ctrl+Return"), "play.fill", 2),
    listed(item(Command::stop, Menu::transport, "stop", "Stop", "Ctrl+."), "stop.fill", 3),
    listed(item(Command::returnToStart, Menu::transport, "start", "Return to Start", "Ctrl+Shift+Return", true),
           "backward.end.fill", 4),
    listed(toggle(Command::cycle, Menu::transport, "cycle", "Cycle", "Ctrl+L", Check::cycle), "repeat", 8),
    listed(toggle(Command::metronome, Menu::transport, "metronome", "Metronome", "Ctrl+K", Check::metronome),
           "metronome", 9),

    listed(item(Command::discardNoteEdits, Menu::none, "discard", "Discard All Studio Note Edits", ""),
           "arrow.uturn.backward", 11),

    workspace_key(Space::documentation, Command::manualBack, "docs-back", "Back", "Ctrl+["),
    workspace_key(Space::documentation, Command::manualForward, "docs-forward", "Forward", "Ctrl+]"),
    workspace_key(Space::documentation, Command::previousChapter, "docs-previous", "Previous chapter", "Ctrl+Alt+Up"),
    workspace_key(Space::documentation, Command::nextChapter, "docs-next", "Next chapter", "Ctrl+Alt+Down"),
    // Instead of "Find in Project…" while the manual shows.
    workspace_key(Space::documentation, Command::searchManual, "docs-search", "Search the manual", "Ctrl+Shift+F"),
    // Instead of Play/Pause while Compose shows, and of the transport's Stop
    // while a reply runs.
    workspace_key(Space::assistant, Command::compose, "assistant-compose", "Compose", "Ctrl+Return"),
    workspace_key(Space::assistant, Command::stopReply, "assistant-stop", "Stop", "Ctrl+."),
});

// Concatenates the three parts at compile time, in order. `out{}` needs CommandRow to be
// default-constructible.
template <std::size_t A, std::size_t B, std::size_t C>
constexpr std::array<CommandRow, A + B + C> join(const std::array<CommandRow, A>& a, const std::array<CommandRow, B>& b,
                                                 const std::array<CommandRow, C>& c) {
  std::array<CommandRow, A + B + C> out{};
  std::size_t n = 0;
  for (const CommandRow& row : a) out[n++] = row;
  for (const CommandRow& row : b) out[n++] = row;
  for (const CommandRow& row : c) out[n++] = row;
  return out;
}

constexpr auto kRows = join(kBeforeSpaces, kSpaceRows, kAfterSpaces);

// Adjacent rows must never step back to an earlier menu, so each menu's rows are contiguous.
constexpr bool menus_in_order() {
  for (std::size_t i = 1; i < kRows.size(); ++i) {
    if (kRows[i].menu < kRows[i - 1].menu) return false;
  }
  return true;
}
static_assert(menus_in_order(), "the command rows are grouped by menu, in menu order");

constexpr bool ids_unique() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    for (std::size_t j = i + 1; j < kRows.size(); ++j) {
      if (kRows[i].id == kRows[j].id) return false;
    }
  }
  return true;
}
static_assert(ids_unique(), "every command row has its own id");

// The palette's places run from 1 without a gap or a repeat.
constexpr bool palette_places_dense() {
  int listed = 0;
  for (const CommandRow& row : kRows) listed += row.palette > 0;
  for (int place = 1; place <= listed; ++place) {
    int holders = 0;
    for (const CommandRow& row : kRows) holders += row.palette == place;
    if (holders != 1) return false;
  }
  return true;
}
static_assert(palette_places_dense(), "every palette place is held by exactly one row");

// A shortcut text read as the toolkit reads it: modifiers in any order and
// case, then the key's name.
struct KeyChord {
  // The bits are ctrl 1, shift 2, alt 4 and meta 8, as `modifier_bit` assigns them.
  unsigned modifiers = 0;
  std::string_view key;
};

// Folds ASCII letters only, so key names compare without regard to case.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// An unknown name gives 0, which `key_chord` takes as the end of the modifiers.
constexpr unsigned modifier_bit(std::string_view name) {
  constexpr std::array<std::string_view, 4> kModifiers{"ctrl", "shift", "alt", "meta"};
  for (std::size_t i = 0; i < kModifiers.size(); ++i) {
    if (same_name(name, kModifiers[i])) return 1u << i;
  }
  return 0;
}

// The place of the first '+' after the first character, or the text's
// size. (Counted by hand: the library's search is not a constant
// expression over the workspace rows' spelled-out keys.)
constexpr std::size_t next_plus(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '+') return i;
  }
  return text.size();
}

// Tracing "Ctrl+Shift+Z": "Ctrl" gives 1, "Shift" gives 2, and the key is "Z" with modifiers 3, so
// "shift+ctrl+z" reads the same. A text such as "Foo+X" stops at once and keeps "Foo+X" whole as
// its key.
constexpr KeyChord key_chord(std::string_view text) {
  KeyChord chord;
  // "Ctrl++" is Ctrl and the plus key: a name is a modifier only when a key
  // follows it.
  for (std::size_t plus = next_plus(text); plus + 1 < text.size(); plus = next_plus(text)) {
    const unsigned bit = modifier_bit(text.substr(0, plus));
    if (bit == 0) break;
    chord.modifiers |= bit;
    text.remove_prefix(plus + 1);
  }
  chord.key = text;
  return chord;
}

constexpr bool keys_match(std::string_view a, std::string_view b) {
  // An empty shortcut matches nothing, so rows without a key never clash, shadow or go live.
  if (a.empty() || b.empty()) return false;
  const KeyChord x = key_chord(a);
  const KeyChord y = key_chord(b);
  return x.modifiers == y.modifiers && same_name(x.key, y.key);
}

// The places of the first two rows of one key context with one key.
constexpr std::optional<std::pair<std::size_t, std::size_t>> first_clash(std::span<const CommandRow> rows) {
  // Rows are compared in pairs only when their `workspace` values are equal. Two unset values
  // count as equal, so all global rows form one context. The pair is returned in row order.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[i].workspace == rows[j].workspace && keys_match(rows[i].shortcut, rows[j].shortcut)) {
        return std::pair{i, j};
      }
    }
  }
  return std::nullopt;
}
static_assert(!first_clash(kRows), "no two rows of one key context share a key sequence");

}  // namespace

// A view of the static table, valid for the whole program.
std::span<const CommandRow> command_table() { return kRows; }

// A linear scan by id. It returns null for an unknown id.
const CommandRow* find_command(std::string_view id) {
  for (const CommandRow& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

const CommandRow& command_row(std::string_view id) {
  if (const CommandRow* row = find_command(id)) return *row;
  throw std::out_of_range("no command row named " + std::string(id));
}

const CommandRow& command_row(Command command) {
  // Workspace rows all share `showSpace`, so they must be found through `space_command` instead.
  if (command == Command::showSpace) throw std::invalid_argument("a workspace's row is found by its workspace");
  for (const CommandRow& row : kRows) {
    if (row.command == command) return row;
  }
  throw std::out_of_range("a command without a row");
}

const CommandRow& space_command(Space space) {
  for (const CommandRow& row : kRows) {
    if (row.command == Command::showSpace && row.space == space) return row;
  }
  throw std::out_of_range("a workspace without a row");
}

// Menu-less rows have no title, so the result is empty.
std::string_view menu_title(Menu menu) {
  switch (menu) {
    case Menu::file:
      return "File";
    case Menu::edit:
      return "Edit";
    case Menu::view:
      return "View";
    case Menu::composition:
      return "Composition";
    case Menu::transport:
      return "Transport";
    case Menu::none:
      break;
  }
  return "";
}

// Only Play/Pause, Undo and Redo change their title. With undo_name "Delete", Undo reads "Undo
// Delete". Without a model, every row keeps its table title.
std::string command_title(const CommandRow& row, const CommandContext& context) {
  switch (row.command) {
    case Command::playPause:
      return context.has_model && context.playing ? "Pause" : "Play";
    case Command::undo:
      if (context.has_model && context.can_undo && !context.undo_name.empty()) return "Undo " + context.undo_name;
      break;
    case Command::redo:
      if (context.has_model && context.can_redo && !context.redo_name.empty()) return "Redo " + context.redo_name;
      break;
    default:
      break;
  }
  return std::string(row.title);
}

// App rows are always enabled. Model rows need a model, and Undo and Redo additionally need
// something to undo or redo.
bool command_enabled(const CommandRow& row, const CommandContext& context) {
  if (!row.needs_model) return true;
  if (!context.has_model) return false;
  if (row.command == Command::undo) return context.can_undo;
  if (row.command == Command::redo) return context.can_redo;
  return true;
}

// None means the row shows no checkmark. Without a model, Live Reload reads as checked, while
// Cycle and Metronome read as unchecked.
std::optional<bool> command_checked(const CommandRow& row, const CommandContext& context) {
  switch (row.check) {
    case Check::none:
      return std::nullopt;
    case Check::liveReload:
      return context.has_model ? context.live_reload : true;
    case Check::cycle:
      return context.has_model && context.cycle;
    case Check::metronome:
      return context.has_model && context.metronome;
  }
  return std::nullopt;
}

// The pointers point into `rows`, which must outlive the result. The stable sort keeps table order
// among equal places.
std::vector<const CommandRow*> palette_rows(std::span<const CommandRow> rows) {
  std::vector<const CommandRow*> out;
  for (const CommandRow& row : rows) {
    if (row.palette > 0) out.push_back(&row);
  }
  std::stable_sort(out.begin(), out.end(), [](const CommandRow* a, const CommandRow* b) { return a->palette < b->palette; });
  return out;
}

// Toggles are phrased as actions and workspace rows as "Show …". Every other row falls back to its
// menu title.
std::string palette_title(const CommandRow& row, const CommandContext& context) {
  switch (row.check) {
    case Check::liveReload:
      return context.live_reload ? "Turn Live Reload Off" : "Turn Live Reload On";
    case Check::cycle:
    case Check::metronome:
      return "Toggle " + std::string(row.title);
    case Check::none:
      break;
  }
  if (row.space) return "Show " + std::string(row.title);
  return command_title(row, context);
}

bool same_keys(std::string_view a, std::string_view b) { return keys_match(a, b); }

// Runs the same check as the compile-time assert, but over any table. It reports the ids of the
// first clashing pair.
std::optional<KeyClash> key_clash(std::span<const CommandRow> rows) {
  const auto clash = first_clash(rows);
  if (!clash) return std::nullopt;
  return KeyClash{rows[clash->first].id, rows[clash->second].id};
}

// A workspace key is live only while its workspace shows. A global key goes dead when the shown
// workspace binds the same key: Find in Project's Ctrl+Shift+F is dead while the manual shows.
bool key_live(const CommandRow& row, Space shown, std::span<const CommandRow> rows) {
  if (row.shortcut.empty()) return false;
  if (row.workspace) return *row.workspace == shown;
  return std::none_of(rows.begin(), rows.end(), [&](const CommandRow& other) {
    return other.workspace == shown && keys_match(other.shortcut, row.shortcut);
  });
}

// For a workspace key, returns the first global row it takes over, such as Play for the
// assistant's Ctrl+Return. Global rows shadow nothing.
const CommandRow* shadowed_row(const CommandRow& row, std::span<const CommandRow> rows) {
  if (!row.workspace) return nullptr;
  for (const CommandRow& other : rows) {
    if (!other.workspace && keys_match(other.shortcut, row.shortcut)) return &other;
  }
  return nullptr;
}

// These editing commands are carried out by whichever control has focus, not by the window.
bool performed_by_focus(Command command) {
  switch (command) {
    case Command::undo:
    case Command::redo:
    case Command::cut:
    case Command::copy:
    case Command::paste:
    case Command::selectAll:
      return true;
    default:
      return false;
  }
}

// Keys the window itself must handle, with focus-handled commands left out. The list can hold one
// key twice, as Ctrl+Return does for Play and for Compose.
std::vector<std::string_view> window_shortcuts(std::span<const CommandRow> rows) {
  std::vector<std::string_view> out;
  for (const CommandRow& row : rows) {
    if (!row.shortcut.empty() && !performed_by_focus(row.command)) out.push_back(row.shortcut);
  }
  return out;
}

}  // namespace tonvel_ui::core
