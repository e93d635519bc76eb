#include <gtest/gtest.h>

#include <string>

#include "tonvel_ui/core/code/text_change.hpp"

using tonvel_ui::core::text_change;
using tonvel_ui::core::TextChange;

TEST(TextChange, FindsTheOneRunThatChanged) {
  struct Case {
    const char* before;
    const char* after;
    TextChange change;
  };
  const Case cases[] = {
      {"abc", "abXYc", {2, 2, 4}},   // typed: the new run ends after it
      {"abXYc", "abc", {2, 4, 2}},   // undone: nothing left where it was
      {"abc", "aZc", {1, 2, 2}},     // replaced
      {"abc", "abc", {3, 3, 3}},     // equal
      {"", "xyz", {0, 0, 3}},
      {"xyz", "", {0, 3, 0}},
      {"aaa", "aaaa", {3, 3, 4}},    // a repeat: the common start goes first
      {"x\ny\n", "x\ny\nz", {4, 4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_change(c.before, c.after), c.change) << c.before << " → " << c.after;
}

TEST(TextChange, KeepsToCharacterBoundaries) {
  // "é" (C3 A9) and "è" (C3 A8) share their first byte, "ä" (C3 A4) and
  // "å" (C3 A5) too; the change takes whole characters.
  EXPECT_EQ(text_change("a\xC3\xA9z", "a\xC3\xA8z"), (TextChange{1, 3, 3}));
  EXPECT_EQ(text_change("\xC3\xA4", "\xC3\xA5"), (TextChange{0, 2, 2}));
  // A common end that begins inside a character moves to its start.
  EXPECT_EQ(text_change("x\xC3\xA9", "y\xC2\xA9"), (TextChange{0, 3, 3}));
}
