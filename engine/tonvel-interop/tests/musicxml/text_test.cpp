// Escaping and number texts of the MusicXML document.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_interop/musicxml/text.hpp"

namespace tonvel_interop::musicxml {
namespace {

// All five predefined XML entities are produced, so both quote kinds are escaped as well as
// markup.
TEST(MusicXmlText, EscapesMarkupAndDropsControlCharacters) {
  EXPECT_EQ(esc("Rock & Roll"), "Rock &amp; Roll");
  EXPECT_EQ(esc(R"(<a href="x">'b'</a>)"), "&lt;a href=&quot;x&quot;&gt;&apos;b&apos;&lt;/a&gt;");
  // The literal is split after \x1f so that "e" is not read as a further hex digit; tab and line
  // feed survive, the carriage return and the controls 0x01 and 0x1f vanish, and 0x7f passes
  // through.
  EXPECT_EQ(esc(std::string("a\tb\nc\rd\x01\x1f" "e\x7f", 11)), std::string("a\tb\ncde\x7f"));
  // Valid multi-byte UTF-8 passes through unchanged.
  EXPECT_EQ(esc("Dvořák"), "Dvořák");
  EXPECT_EQ(esc(""), "");
  // Bytes that are not UTF-8 would make the file unreadable as XML.
  EXPECT_EQ(esc("t\xff\xfe&\xc3"), "t\xef\xbf\xbd\xef\xbf\xbd&amp;\xef\xbf\xbd");
}

TEST(MusicXmlText, NumbersAreIntegersOrUpToFourDecimals) {
  // Trailing zeros vanish (93.75, 72.5), 0.00005 rounds up to 0.0001, and a tiny negative prints
  // as 0 rather than -0.
  const std::vector<std::pair<double, std::string>> cases{
      {120.0, "120"},     {93.75, "93.75"},     {0.33333, "0.3333"},   {72.5, "72.5"},
      {145.0, "145"},     {-0.5, "-0.5"},       {2.0000000001, "2"},   {1.99999999995, "2"},
      {0.00004, "0"},     {0.00005, "0.0001"},  {-1e-10, "0"},         {1.23456, "1.2346"},
      {1e15, "1000000000000000"},               {-3.0, "-3"},          {0.1 + 0.2, "0.3"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(fmt_num(v), text) << v;
}

}  // namespace
}  // namespace tonvel_interop::musicxml
