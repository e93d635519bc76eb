#include <gtest/gtest.h>

#include <set>

#include "tonvel_ui/core/commands.hpp"

using namespace tonvel_ui::core;

namespace {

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
  const auto file = titles_of(Menu::file);
  EXPECT_EQ(file[1], "New Tonvel File");
  const auto edit = titles_of(Menu::edit);
  EXPECT_EQ(std::vector<std::string>(edit.end() - 3, edit.end()),
            (std::vector<std::string>{"Command Palette\u2026", "Open Quickly\u2026", "Find in Project\u2026"}));
}

TEST(CommandTable, ShortcutsAreTheMenusAndUnique) {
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
    if (row.shortcut.empty()) continue;
    EXPECT_TRUE(seen.insert(row.shortcut).second) << row.shortcut;
  }
  EXPECT_EQ(command_row("space-score").space, Space::score);
  EXPECT_THROW(command_row("no-such-command"), std::out_of_range);
}

TEST(CommandTable, WithoutAModelOnlyTheAppCommandsAreEnabled) {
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
  EXPECT_EQ(command_checked(command_row("compile"), none), std::nullopt);
}

TEST(CommandTable, WithAModelTitlesAndMarksFollowIt) {
  CommandContext c;
  c.has_model = true;
  c.playing = true;
  c.live_reload = false;
  c.cycle = true;
  c.metronome = true;
  EXPECT_EQ(command_title(command_row("play"), c), "Pause");
  EXPECT_EQ(command_checked(command_row("live-reload"), c), false);
  EXPECT_EQ(command_checked(command_row("cycle"), c), true);
  EXPECT_EQ(command_checked(command_row("metronome"), c), true);
  EXPECT_TRUE(command_enabled(command_row("compile"), c));
  EXPECT_TRUE(command_enabled(command_row("space-library"), c));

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
