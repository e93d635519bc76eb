/*
 * Tests the command table behind the menus, the palette and the keyboard shortcuts. It checks each
 * menu's titles in table order and the shortcut assignments. It checks how a CommandContext sets
 * enabled state, titles and check marks, and the workspace rows generated from kSpaces, one per
 * workspace. It also covers the palette's own order and wording, the window's shortcut list, and
 * key-clash detection: there, a workspace's rows may reuse the window's keys and take them over
 * only while that workspace shows. Several tests copy the table, change one row's shortcut and
 * pass the copy in, showing those functions read the rows they are given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/commands.hpp"

using namespace tonvel_ui::core;

namespace {

// Collects a menu's titles in table order using an empty context, so state-dependent titles take
// their default form ("Play", not "Pause").
std::vector<std::string> titles_of(Menu menu) {
  std::vector<std::string> out;
  for (const CommandRow& row : command_table()) {
    if (row.menu == menu) out.push_back(command_title(row, {}));
  }
  return out;
}

}  // namespace

TEST(CommandTable, MenusHoldTheirItemsInOrder) {
  EXPECT_EQ(titles_of(Menu::composition),
            (std::vector<std::string>{"Compile", "Format Source", "Jump to Definition", "Live Reload While Playing",
                                      "Render to Audio File\u2026", "Export MIDI\u2026", "Export MusicXML\u2026"}));
  EXPECT_EQ(titles_of(Menu::transport),
            (std::vector<std::string>{"Play", "Stop", "Return to Start", "Cycle", "Metronome"}));
  EXPECT_EQ(titles_of(Menu::view), (std::vector<std::string>{"Code", "Compiler", "Studio", "WaveLab", "Instruments",
                                                             "Score", "Docs", "Library", "Assistant",
                                                             "Detach Mixer"}));
  // File and Edit are only spot-checked: the second File item and the last three Edit items.
  const auto file = titles_of(Menu::file);
  EXPECT_EQ(file[1], "New Tonvel File");
  const auto edit = titles_of(Menu::edit);
  EXPECT_EQ(std::vector<std::string>(edit.end() - 3, edit.end()),
            (std::vector<std::string>{"Command Palette\u2026", "Open Quickly\u2026", "Find in Project\u2026"}));
}

TEST(CommandTable, ShortcutsAreTheMenusAndUnique) {
  // An empty string means the row has no shortcut.
  const std::pair<const char*, const char*> expected[] = {
      {"compile", "Ctrl+B"},     {"format", "Ctrl+Shift+I"},        {"definition", "Ctrl+Alt+J"},
      {"render", "Ctrl+E"},      {"play", "Ctrl+Return"},           {"stop", "Ctrl+."},
      {"start", "Ctrl+Shift+Return"}, {"cycle", "Ctrl+L"},          {"metronome", "Ctrl+K"},
      {"palette", "Ctrl+Shift+P"}, {"open-quickly", "Ctrl+Shift+O"}, {"find", "Ctrl+Shift+F"},
      {"new-file", "Ctrl+Alt+N"}, {"space-code", "Ctrl+1"},         {"space-assistant", "Ctrl+9"},
      {"live-reload", ""},       {"export-midi", ""},
  };
  for (const auto& [id, key] : expected) EXPECT_EQ(command_row(id).shortcut, key) << id;
  std::set<std::string_view> seen;
  for (const CommandRow& row : command_table()) {
    // Workspace rows are skipped because they may share a window key on purpose. This check
    // compares exact spellings; same_keys below treats case and modifier order as the same.
    if (row.shortcut.empty() || row.workspace) continue;
    EXPECT_TRUE(seen.insert(row.shortcut).second) << row.shortcut;
  }
  EXPECT_EQ(command_row("space-score").space, Space::score);
  // Looking up an unknown id throws rather than returning a placeholder row.
  EXPECT_THROW(command_row("no-such-command"), std::out_of_range);
}

TEST(CommandTable, WithoutAModelOnlyTheAppCommandsAreEnabled) {
  // A default context has no model. Only the five app-level commands are enabled, and the
  // live-reload mark defaults to on.
  const CommandContext none;
  std::set<std::string_view> enabled;
  for (const CommandRow& row : command_table()) {
    if (command_enabled(row, none)) enabled.insert(row.id);
  }
  EXPECT_EQ(enabled, (std::set<std::string_view>{"new", "new-file", "open", "settings", "quit"}));
  EXPECT_EQ(command_title(command_row("play"), none), "Play");
  EXPECT_EQ(command_checked(command_row("live-reload"), none), true);
  EXPECT_EQ(command_checked(command_row("cycle"), none), false);
  EXPECT_EQ(command_checked(command_row("metronome"), none), false);
  // nullopt means the item carries no check mark at all, unlike false, which means a checkable
  // item left unchecked.
  EXPECT_EQ(command_checked(command_row("compile"), none), std::nullopt);
}

TEST(CommandTable, WithAModelTitlesAndMarksFollowIt) {
  CommandContext c;
  c.has_model = true;
  c.playing = true;
  c.live_reload = false;
  c.cycle = true;
  c.metronome = true;
  // The play row's title follows the playing state, becoming "Pause".
  EXPECT_EQ(command_title(command_row("play"), c), "Pause");
  EXPECT_EQ(command_checked(command_row("live-reload"), c), false);
  EXPECT_EQ(command_checked(command_row("cycle"), c), true);
  EXPECT_EQ(command_checked(command_row("metronome"), c), true);
  EXPECT_TRUE(command_enabled(command_row("compile"), c));
  EXPECT_TRUE(command_enabled(command_row("space-library"), c));

  // Undo stays disabled and plainly titled until can_undo is set. Its title then appends
  // undo_name: "Undo" and "Cycle" give "Undo Cycle".
  EXPECT_FALSE(command_enabled(command_row("undo"), c));
  EXPECT_EQ(command_title(command_row("undo"), c), "Undo");
  c.can_undo = true;
  c.undo_name = "Cycle";
  EXPECT_TRUE(command_enabled(command_row("undo"), c));
  EXPECT_EQ(command_title(command_row("undo"), c), "Undo Cycle");
  c.can_redo = true;
  c.redo_name = "Metronome";
  EXPECT_EQ(command_title(command_row("redo"), c), "Redo Metronome");
}

TEST(CommandTable, WorkspaceRowsAreMadeFromTheWorkspacesTable) {
  // The i-th workspace gets id "space-" plus its raw name and shortcut "Ctrl+" plus (i + 1). So
  // the first is Ctrl+1 and the ninth Ctrl+9, which is the "space-assistant" key expected above.
  ASSERT_EQ(kSpaces.size(), 9u);
  for (std::size_t i = 0; i < kSpaces.size(); ++i) {
    const CommandRow& row = space_command(kSpaces[i].space);
    EXPECT_EQ(row.command, Command::showSpace);
    EXPECT_EQ(row.menu, Menu::view);
    EXPECT_EQ(row.id, "space-" + std::string(kSpaces[i].raw));
    EXPECT_EQ(row.shortcut, "Ctrl+" + std::to_string(i + 1));
    EXPECT_EQ(row.title, kSpaces[i].title);
    EXPECT_EQ(row.symbol, kSpaces[i].symbol);
    EXPECT_EQ(row.space, kSpaces[i].space);
    // Looking up by id returns the very row space_command gave, not an equal copy.
    EXPECT_EQ(&row, &command_row(row.id));
  }
  // One showSpace command stands for all nine workspace rows, so looking it up by command throws
  // instead of picking one.
  EXPECT_THROW(command_row(Command::showSpace), std::invalid_argument);
}

TEST(CommandTable, EveryCommandHasARowAndEveryRowIsReachable) {
  for (const CommandRow& row : command_table()) {
    if (row.command != Command::showSpace) {
      EXPECT_EQ(&command_row(row.command), &row) << row.id;
    }
    // A row without a menu is reached through the palette, or by its
    // workspace's key.
    if (row.menu == Menu::none) {
      // A row with no menu must be reachable another way: a palette place greater than 0, or a
      // workspace row with a shortcut.
      EXPECT_TRUE(row.palette > 0 || (row.workspace && !row.shortcut.empty())) << row.id;
    }
    // A workspace's key is reached by its key alone.
    if (row.workspace) {
      // Workspace-scoped rows appear in neither a menu nor the palette; their key is the only way
      // in.
      EXPECT_EQ(row.menu, Menu::none) << row.id;
      EXPECT_EQ(row.palette, 0) << row.id;
    }
  }
  // "discard" has no menu and is reached only through the palette, where it is listed below.
  EXPECT_EQ(command_row(Command::discardNoteEdits).id, "discard");
  EXPECT_EQ(command_row(Command::discardNoteEdits).menu, Menu::none);
}

TEST(CommandTable, PaletteRowsInThePalettesOrder) {
  std::vector<std::string_view> ids;
  for (const CommandRow* row : palette_rows()) ids.push_back(row->id);
  // The palette has its own order rather than the table's: transport and build commands first, the
  // nine workspace rows last.
  EXPECT_EQ(ids, (std::vector<std::string_view>{"compile", "play", "stop", "start", "format", "definition", "render",
                                                "cycle", "metronome", "live-reload", "discard", "space-code",
                                                "space-compiler", "space-studio", "space-waveLab",
                                                "space-instrumentLab", "space-score", "space-documentation",
                                                "space-library", "space-assistant"}));
  CommandContext c;
  c.live_reload = false;
  // Palette titles differ from menu titles. Cycle gets "Toggle Cycle", live-reload names the
  // action its current state leads to ("Turn Live Reload On" while off), and a workspace row
  // becomes "Show" plus its title.
  EXPECT_EQ(palette_title(command_row("cycle"), c), "Toggle Cycle");
  EXPECT_EQ(palette_title(command_row("live-reload"), c), "Turn Live Reload On");
  EXPECT_EQ(palette_title(command_row("space-documentation"), c), "Show Docs");
  EXPECT_EQ(palette_title(command_row("render"), c), "Render to Audio File\u2026");
}

TEST(CommandTable, WindowShortcutsFollowTheTable) {
  // Ctrl+S is expected here although it is not among the shortcuts checked above.
  const std::vector<std::string_view> keys = window_shortcuts();
  const auto has = [&keys](std::string_view key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  for (const char* key : {"Ctrl+K", "Ctrl+B", "Ctrl+E", "Ctrl+L", "Ctrl+.", "Ctrl+Return", "Ctrl+Shift+Return",
                          "Ctrl+1", "Ctrl+9", "Ctrl+S"}) {
    EXPECT_TRUE(has(key)) << key;
  }
  // The focused text field undoes, redoes and uses the clipboard itself.
  for (const char* key : {"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+J"}) {
    EXPECT_FALSE(has(key)) << key;
  }

  // Moving a shortcut in the table moves it among the window's keys.
  std::vector<CommandRow> moved(command_table().begin(), command_table().end());
  for (CommandRow& row : moved) {
    if (row.command == Command::metronome) row.shortcut = "Ctrl+J";
  }
  const std::vector<std::string_view> after = window_shortcuts(moved);
  EXPECT_NE(std::find(after.begin(), after.end(), "Ctrl+J"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "Ctrl+K"), after.end());
}

TEST(CommandTable, NoTwoRowsOfOneKeyContextShareAKey) {
  // The real table has no clash under any context or spelling.
  EXPECT_FALSE(key_clash().has_value());

  // The spellings the toolkit reads as one sequence are one key here.
  EXPECT_TRUE(same_keys("Ctrl+Shift+F", "shift+ctrl+f"));
  EXPECT_TRUE(same_keys("Ctrl++", "CTRL++"));
  EXPECT_FALSE(same_keys("Ctrl+Shift+F", "Ctrl+F"));
  EXPECT_FALSE(same_keys("Ctrl+Return", "Ctrl+Enter"));
  EXPECT_FALSE(same_keys("", ""));

  // A workspace's keys may be the window's: they take them while it shows.
  EXPECT_TRUE(same_keys(command_row("docs-search").shortcut, command_row("find").shortcut));
  EXPECT_TRUE(same_keys(command_row("assistant-compose").shortcut, command_row("play").shortcut));
  EXPECT_TRUE(same_keys(command_row("assistant-stop").shortcut, command_row("stop").shortcut));

  // A clash planted in a copy of the table is caught, whichever context
  // and spelling it comes in.
  struct Plant {
    const char* why;
    const char* id;
    const char* shortcut;
    const char* first;
    const char* second;
  };
  const Plant plants[] = {
      {"two window rows", "export-midi", "Ctrl+B", "compile", "export-midi"},
      {"two window rows, the modifiers reordered", "export-midi", "Shift+Ctrl+I", "format", "export-midi"},
      {"two rows of one workspace", "docs-back", "ctrl+alt+down", "docs-next", "docs-back"},
      {"two rows of one workspace on a window key", "assistant-compose", "Ctrl+.", "assistant-compose",
       "assistant-stop"},
  };
  for (const Plant& plant : plants) {
    std::vector<CommandRow> rows(command_table().begin(), command_table().end());
    for (CommandRow& row : rows) {
      if (row.id == plant.id) row.shortcut = plant.shortcut;
    }
    const std::optional<KeyClash> clash = key_clash(rows);
    // The clash is compared as a set, so the order the pair is reported in does not matter. When
    // assistant-compose is set to Ctrl+., the clash reported is with its own workspace's
    // assistant-stop.
    ASSERT_TRUE(clash.has_value()) << plant.why;
    EXPECT_EQ(std::set<std::string_view>({clash->first, clash->second}),
              std::set<std::string_view>({plant.first, plant.second}))
        << plant.why;
  }

  // Rows of two workspaces never live at once: one key is no clash.
  std::vector<CommandRow> rows(command_table().begin(), command_table().end());
  for (CommandRow& row : rows) {
    // Ctrl+[ is already docs-back's key. A documentation row and an assistant row with one key are
    // no clash, since only one workspace shows at a time.
    if (row.id == "assistant-stop") row.shortcut = "Ctrl+[";
  }
  EXPECT_FALSE(key_clash(rows).has_value());
}

TEST(CommandTable, AWorkspacesKeysAreLiveWhileItShows) {
  struct Case {
    Space shown;
    const char* key;
    const char* holder;
  };
  // Each case names the one row a key should reach with a given workspace shown. Ctrl+Shift+F goes
  // to docs-search in the documentation and to find anywhere else.
  const Case cases[] = {
      {Space::documentation, "Ctrl+Shift+F", "docs-search"}, {Space::code, "Ctrl+Shift+F", "find"},
      {Space::assistant, "Ctrl+Shift+F", "find"},            {Space::documentation, "Ctrl+[", "docs-back"},
      {Space::documentation, "Ctrl+Alt+Up", "docs-previous"}, {Space::assistant, "Ctrl+Return", "assistant-compose"},
      {Space::documentation, "Ctrl+Return", "play"},         {Space::assistant, "Ctrl+.", "assistant-stop"},
      {Space::studio, "Ctrl+.", "stop"},                     {Space::assistant, "Ctrl+B", "compile"},
      {Space::documentation, "Ctrl+7", "space-documentation"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> live;
    for (const CommandRow& row : command_table()) {
      // A key reaches a row only if the spellings match and key_live accepts the row for the shown
      // workspace.
      if (same_keys(row.shortcut, c.key) && key_live(row, c.shown)) live.push_back(row.id);
    }
    EXPECT_EQ(live, std::vector<std::string_view>{c.holder}) << c.key << " in " << tonvel_ui::core::row(c.shown).raw;
  }
  // Outside the documentation, its keys are no one's.
  EXPECT_FALSE(key_live(command_row("docs-back"), Space::code));

  // In every workspace each key has exactly one live row.
  for (const SpaceRow& space : kSpaces) {
    std::vector<std::string_view> keys;
    for (const CommandRow& row : command_table()) {
      if (key_live(row, space.space)) keys.push_back(row.shortcut);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        EXPECT_FALSE(same_keys(keys[i], keys[j])) << keys[i] << " in " << space.raw;
      }
    }
    for (const CommandRow& row : command_table()) {
      if (row.shortcut.empty()) continue;
      const bool held = std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return same_keys(k, row.shortcut); });
      // A shadowed window row passes because its key is held by the live workspace row, not by
      // itself.
      EXPECT_TRUE(held || (row.workspace && row.workspace != space.space)) << row.id << " in " << space.raw;
    }
  }

  // What runs when the workspace declines: the window's row with the key.
  EXPECT_EQ(shadowed_row(command_row("docs-search")), &command_row("find"));
  EXPECT_EQ(shadowed_row(command_row("assistant-compose")), &command_row("play"));
  EXPECT_EQ(shadowed_row(command_row("assistant-stop")), &command_row("stop"));
  EXPECT_EQ(shadowed_row(command_row("docs-back")), nullptr);
  EXPECT_EQ(shadowed_row(command_row("stop")), nullptr);
}
