#include "tonvel_ui/core/instrument_lab/audition_player.hpp"

#include <gtest/gtest.h>

#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"

namespace tonvel_ui::core {
namespace {

using Notes = AuditionPlayer::Notes;

TEST(AuditionPlayer, ComputerKeys) {
  AuditionPlayer player;
  EXPECT_EQ(player.key_down("A", 4), (Notes{{true, 60}}));
  EXPECT_EQ(player.key_up("a", 4), (Notes{{false, 60}}));
  EXPECT_EQ(player.key_down("k", 4), (Notes{{true, 72}}));
  // Keys that play nothing are not handled, so shortcuts still work.
  EXPECT_EQ(player.key_down("z", 4), std::nullopt);
  EXPECT_EQ(player.key_up("1", 4), std::nullopt);
  EXPECT_EQ(player.key_down("", 4), std::nullopt);
}

TEST(AuditionPlayer, DragAcrossKeys) {
  AuditionPlayer player;
  const auto at = [](double x) { return AuditionKeyboard::hit_test(x, 90, 140, 100, 4); };
  Notes sent;
  for (double x : {5.0, 8.0, 15.0, 25.0}) {
    for (const auto& n : player.pointer_at(at(x))) sent.push_back(n);
  }
  for (const auto& n : player.pointer_released()) sent.push_back(n);
  EXPECT_EQ(sent, (Notes{{true, 60}, {false, 60}, {true, 62}, {false, 62}, {true, 64}, {false, 64}}));
  EXPECT_EQ(player.pressed(), std::nullopt);
  EXPECT_TRUE(player.pointer_released().empty());
}

TEST(AuditionPlayer, OctaveChangeWhileAKeyIsHeld) {
  AuditionPlayer player;
  player.key_down("a", 4);
  // The release ends the note of the new octave; 60 is still the keys' own.
  EXPECT_EQ(player.key_up("a", 5), (Notes{{false, 72}}));
  EXPECT_EQ(player.release_all(), (Notes{{false, 60}}));
}

TEST(AuditionPlayer, LosingFocusEndsTheKeyboardsOwnNotes) {
  AuditionPlayer player;
  player.key_down("a", 4);
  player.key_down("d", 4);
  player.key_down("d", 4);  // a repeat starts nothing new in the record
  player.key_up("a", 4);
  player.pointer_at(70);
  EXPECT_EQ(player.release_all(), (Notes{{false, 64}, {false, 70}}));
  EXPECT_TRUE(player.release_all().empty());
  EXPECT_EQ(player.pressed(), std::nullopt);
}

}  // namespace
}  // namespace tonvel_ui::core
