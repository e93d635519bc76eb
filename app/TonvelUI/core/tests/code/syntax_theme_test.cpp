/*
 * Tests the syntax theme catalogue: two built-in themes in a fixed order, each mapping every
 * syntax class to a colour that resolves per appearance. It also checks lookup by a stored id,
 * which falls back to Aurora, and that a class with no colour, or a number outside the table,
 * resolves to the text colour. Two themes compare equal when their ids match, even if their colour
 * tables differ.
 */
#include "tonvel_ui/core/code/syntax_theme.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

using tonvel_design::core::Appearance;
using tonvel_design::core::hex;

// The list order is the picker order; index 0, Aurora, is also what with_id falls back to below.
TEST(SyntaxTheme, PickersListAuroraThenGraphite) {
  ASSERT_EQ(SyntaxTheme::all().size(), 2u);
  EXPECT_EQ(SyntaxTheme::all()[0].id, "aurora");
  EXPECT_EQ(SyntaxTheme::all()[0].name, "Aurora");
  EXPECT_EQ(SyntaxTheme::all()[1].id, "graphite");
  EXPECT_EQ(SyntaxTheme::all()[1].name, "Graphite");
}

TEST(SyntaxTheme, ColoursByClassAndAppearance) {
  struct Case {
    const SyntaxTheme& theme;
    SyntaxClass kind;
    std::uint32_t light, dark;
  };
  // Spot checks as 24-bit RGB. For example, Aurora's Keyword resolves to 0x5B32C8 in light
  // appearance and 0xB7A6FF in dark.
  const Case cases[] = {
      {SyntaxTheme::aurora(), SyntaxClass::Keyword, 0x5B32C8, 0xB7A6FF},
      {SyntaxTheme::aurora(), SyntaxClass::Comment, 0x6B6B78, 0x8A8A9A},
      {SyntaxTheme::aurora(), SyntaxClass::Error, 0xC92A2A, 0xFF6B6B},
      {SyntaxTheme::graphite(), SyntaxClass::Keyword, 0x24243A, 0xFFFFFF},
      {SyntaxTheme::graphite(), SyntaxClass::Instrument, 0x5A3A45, 0xE6B4C4},
  };
  for (const Case& c : cases) {
    // Labels a failure with the theme id and the class's number, so the failing case can be told
    // apart.
    SCOPED_TRACE(c.theme.id + " " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(c.theme.color(c.kind).resolve(Appearance::light), hex(c.light));
    EXPECT_EQ(c.theme.color(c.kind).resolve(Appearance::dark), hex(c.dark));
  }
  for (const SyntaxTheme& theme : SyntaxTheme::all()) {
    // Every slot of each built-in theme is filled, so the fallback tested below is reached only by
    // clearing a slot.
    for (std::size_t i = 0; i < kSyntaxClassCount; ++i) EXPECT_TRUE(theme.colors[i].has_value()) << theme.id << i;
    // Plain text takes the identifier colour.
    EXPECT_EQ(theme.text_color().light, theme.color(SyntaxClass::Identifier).light);
    EXPECT_EQ(theme.text_color().dark, theme.color(SyntaxClass::Identifier).dark);
  }
}

TEST(SyntaxTheme, ChoosingByStoredId) {
  EXPECT_EQ(SyntaxTheme::with_id("graphite").name, "Graphite");
  EXPECT_EQ(SyntaxTheme::with_id("aurora").name, "Aurora");
  // An unknown id, an empty id or a different case ("Graphite") all fall back to Aurora rather
  // than failing.
  EXPECT_EQ(SyntaxTheme::with_id("solarized").id, "aurora");
  EXPECT_EQ(SyntaxTheme::with_id("").id, "aurora");
  EXPECT_EQ(SyntaxTheme::with_id("Graphite").id, "aurora");  // ids are exact
}

TEST(SyntaxTheme, MissingClassShowsAsTextAndEqualityIsById) {
  SyntaxTheme sparse = SyntaxTheme::graphite();
  // Clearing the Note slot is how a sparse theme is made, forcing color() onto its fallback.
  sparse.colors[static_cast<std::size_t>(SyntaxClass::Note)].reset();
  EXPECT_EQ(sparse.color(SyntaxClass::Note).light, sparse.text.light);
  EXPECT_EQ(sparse.color(SyntaxClass::Note).dark, sparse.text.dark);
  // A class number outside the table also shows as text.
  EXPECT_EQ(sparse.color(static_cast<SyntaxClass>(40)).light, sparse.text.light);
  // The cleared slot does not break equality with the full Graphite, so == does not compare the
  // colour tables.
  EXPECT_EQ(sparse, SyntaxTheme::graphite());
  EXPECT_FALSE(SyntaxTheme::aurora() == SyntaxTheme::graphite());
}

}  // namespace
}  // namespace tonvel_ui::core
