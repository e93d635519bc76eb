#include "tonvel_ui/core/commands.hpp"

#include <array>
#include <stdexcept>

namespace tonvel_ui::core {

namespace {

// Workspace rows carry the shortcuts Ctrl+1 to Ctrl+9 in the workspaces'
// order; their ids and titles come from the workspace table.
constexpr std::array<std::string_view, 9> kSpaceIds{
    "space-code",  "space-compiler",      "space-studio",  "space-waveLab",  "space-instrumentLab",
    "space-score", "space-documentation", "space-library", "space-assistant",
};
constexpr std::array<std::string_view, 9> kSpaceKeys{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5",
                                                     "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9"};
static_assert(kSpaceIds.size() == kSpaces.size() && kSpaceKeys.size() == kSpaces.size());

constexpr CommandRow space_row(std::size_t i) {
  return {Command::showSpace, Menu::view, kSpaceIds[i], kSpaces[i].title, kSpaceKeys[i], true, Check::none,
          kSpaces[i].space, i + 1 == kSpaces.size()};
}

// A row acting on the window's model; `app` rows act without one.
constexpr CommandRow item(Command command, Menu menu, std::string_view id, std::string_view title,
                          std::string_view shortcut, bool separator_after = false) {
  return {command, menu, id, title, shortcut, true, Check::none, std::nullopt, separator_after};
}
constexpr CommandRow app_item(Command command, Menu menu, std::string_view id, std::string_view title,
                              std::string_view shortcut, bool separator_after = false) {
  return {command, menu, id, title, shortcut, false, Check::none, std::nullopt, separator_after};
}
constexpr CommandRow toggle(Command command, Menu menu, std::string_view id, std::string_view title,
                            std::string_view shortcut, Check check, bool separator_after = false) {
  return {command, menu, id, title, shortcut, true, check, std::nullopt, separator_after};
}

constexpr auto kRows = std::to_array<CommandRow>({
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

    space_row(0),
    space_row(1),
    space_row(2),
    space_row(3),
    space_row(4),
    space_row(5),
    space_row(6),
    space_row(7),
    space_row(8),
    item(Command::detachMixer, Menu::view, "detach-mixer", "Detach Mixer", ""),

    item(Command::compile, Menu::composition, "compile", "Compile", "Ctrl+B"),
    item(Command::formatSource, Menu::composition, "format", "Format Source", "Ctrl+Shift+I"),
    item(Command::jumpToDefinition, Menu::composition, "definition", "Jump to Definition", "Ctrl+Alt+J"),
    toggle(Command::liveReload, Menu::composition, "live-reload", "Live Reload While Playing", "", Check::liveReload,
           true),
    item(Command::render, Menu::composition, "render", "Render to Audio File\u2026", "Ctrl+E"),
    item(Command::exportMidi, Menu::composition, "export-midi", "Export MIDI\u2026", ""),
    item(Command::exportMusicXml, Menu::composition, "export-musicxml", "Export MusicXML\u2026", ""),

    item(Command::playPause, Menu::transport, "play", "Play", "Ctrl+Return"),
    item(Command::stop, Menu::transport, "stop", "Stop", "Ctrl+."),
    item(Command::returnToStart, Menu::transport, "start", "Return to Start", "Ctrl+Shift+Return", true),
    toggle(Command::cycle, Menu::transport, "cycle", "Cycle", "Ctrl+L", Check::cycle),
    toggle(Command::metronome, Menu::transport, "metronome", "Metronome", "Ctrl+K", Check::metronome),
});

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

}  // namespace

std::span<const CommandRow> command_table() { return kRows; }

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
  }
  return "";
}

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

bool command_enabled(const CommandRow& row, const CommandContext& context) {
  if (!row.needs_model) return true;
  if (!context.has_model) return false;
  if (row.command == Command::undo) return context.can_undo;
  if (row.command == Command::redo) return context.can_redo;
  return true;
}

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

}  // namespace tonvel_ui::core
