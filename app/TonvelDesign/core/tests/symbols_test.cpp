/*
 * Checks the symbol table and symbol_svg. Every row must be found again by its own name, carry
 * drawing data and have a theme name free of spaces and slashes. Names not in the table, including
 * the empty name, must find nothing. The document built for a row must be an SVG with a 24-unit
 * view box and a 2-wide stroke that holds the row's path.
 */
#include <gtest/gtest.h>

#include "tonvel_design/core/symbols.hpp"

using namespace tonvel_design::core;

TEST(Symbols, FindsEveryRowByNameAndNothingElse) {
  ASSERT_FALSE(symbols().empty());
  for (const SymbolRow& row : symbols()) {
    const SymbolRow* found = find_symbol(row.name);
    ASSERT_NE(found, nullptr) << row.name;
    EXPECT_EQ(found->name, row.name);
    EXPECT_FALSE(row.svg.empty()) << row.name;
    // A theme name is looked up as a file name.
    EXPECT_EQ(row.theme.find_first_of(" /"), std::string_view::npos) << row.name;
  }
  for (const char* unknown : {"", "play", "play.fill.extra", "audio-volume-high"}) {
    EXPECT_EQ(find_symbol(unknown), nullptr) << unknown;
  }
}

TEST(Symbols, DocumentWrapsTheDrawingInTheStrokeStyle) {
  const std::string svg = symbol_svg(*find_symbol("plus"));
  EXPECT_TRUE(svg.starts_with("<svg ")) << svg;
  EXPECT_NE(svg.find(R"(viewBox="0 0 24 24")"), std::string::npos);
  EXPECT_NE(svg.find(R"(stroke-width="2")"), std::string::npos);
  EXPECT_NE(svg.find(R"(<path d="M12 5v14M5 12h14"/>)"), std::string::npos);
  // The document ends by closing a group and then the svg element, so the drawn path sits inside
  // that group.
  EXPECT_TRUE(svg.ends_with("</g></svg>"));
}
