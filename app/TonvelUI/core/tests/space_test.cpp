/*
 * Checks that space_from_raw accepts only the exact raw identifiers, case and spacing included. It
 * also checks that kSpaces holds nine rows, running from code to assistant. Each row's raw name
 * reads back to its own space, and the design system finds each row's symbol.
 */
#include <gtest/gtest.h>

#include "tonvel_design/core/symbols.hpp"
#include "tonvel_ui/core/space.hpp"

using namespace tonvel_ui::core;

// Only the exact camel-case "waveLab" is read; "Studio", "WaveLab" and a trailing space all read
// as nothing.
TEST(Space, ReadsOnlyExactIdentifiers) {
  struct Case {
    const char* raw;
    std::optional<Space> space;
  };
  const Case cases[] = {
      {"code", Space::code},       {"studio", Space::studio}, {"waveLab", Space::waveLab},
      {"assistant", Space::assistant}, {"Studio", std::nullopt}, {"wavelab", std::nullopt},
      {"WaveLab", std::nullopt},   {"", std::nullopt},        {"studio ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(space_from_raw(c.raw), c.space) << c.raw;
}

TEST(Space, ListsNineInTheirOrderWithTitlesAndSymbols) {
  ASSERT_EQ(kSpaces.size(), 9u);
  EXPECT_EQ(kSpaces.front().space, Space::code);
  EXPECT_EQ(kSpaces.back().space, Space::assistant);
  EXPECT_EQ(row(Space::waveLab).title, "WaveLab");
  EXPECT_EQ(row(Space::instrumentLab).title, "Instruments");
  EXPECT_EQ(row(Space::documentation).title, "Docs");
  EXPECT_EQ(row(Space::compiler).symbol, "cpu");
  for (const SpaceRow& r : kSpaces) {
    EXPECT_EQ(space_from_raw(r.raw), r.space) << r.raw;
    // Every workspace's symbol has a drawing of the design system.
    EXPECT_NE(tonvel_design::core::find_symbol(r.symbol), nullptr) << r.symbol;
  }
}
