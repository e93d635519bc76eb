#include "tonvel_ui/core/source_names.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

TEST(SourceNames, StemOfATypedName) {
  struct Case {
    const char* name;
    std::optional<std::string> stem;
  };
  const Case cases[] = {
      {"My Song!", "my_song_"},
      {"Étude", "étude"},          // lower-cased, the letter kept as typed
      {"bass-line 2", "bass_line_2"},
      {"ÀB", "àb"},
      {"9lives", std::nullopt},    // starts with a number
      {"_x", std::nullopt},        // starts with "_"
      {"", std::nullopt},
      {"!!", std::nullopt},        // "__" starts with a non-letter
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},  // a combining accent stays with its letter
  };
  for (const Case& c : cases) EXPECT_EQ(source_stem(c.name), c.stem) << c.name;
}

TEST(SourceNames, InstrumentNames) {
  EXPECT_TRUE(is_instrument_name("Pad_2"));
  EXPECT_TRUE(is_instrument_name(std::string(64, 'a')));
  EXPECT_FALSE(is_instrument_name(std::string(65, 'a')));
  EXPECT_FALSE(is_instrument_name("2pad"));
  EXPECT_FALSE(is_instrument_name("pad-2"));
  EXPECT_FALSE(is_instrument_name(""));
  EXPECT_FALSE(is_instrument_name("../x"));
}

TEST(SourceNames, CharacterBoundaries) {
  const std::string text = "a\xC3\xA9" "e\xCC\x81!";  // a, é (2 bytes), e + combining acute, !
  EXPECT_TRUE(is_character_boundary(text, 0));
  EXPECT_TRUE(is_character_boundary(text, 1));
  EXPECT_FALSE(is_character_boundary(text, 2));  // inside é
  EXPECT_TRUE(is_character_boundary(text, 3));
  EXPECT_FALSE(is_character_boundary(text, 4));  // between e and its accent
  EXPECT_TRUE(is_character_boundary(text, 6));
  EXPECT_TRUE(is_character_boundary(text, 7));
  EXPECT_FALSE(is_character_boundary(text, 8));
  EXPECT_FALSE(is_character_boundary(text, -1));
}

TEST(SourceNames, UnicodeOrderIsCanonical) {
  // The composed and decomposed é compare by their canonical form first.
  EXPECT_TRUE(unicode_less("src/a.tonvel", "src/b.tonvel"));
  EXPECT_TRUE(unicode_less("src/\xC3\xA9" "a", "src/e\xCC\x81" "b"));
  EXPECT_FALSE(unicode_less("src/e\xCC\x81" "b", "src/\xC3\xA9" "a"));
  // Canonically equal texts are ordered by bytes, never equivalent-but-unequal.
  EXPECT_NE(unicode_less("\xC3\xA9", "e\xCC\x81"), unicode_less("e\xCC\x81", "\xC3\xA9"));
}

}  // namespace
}  // namespace tonvel_ui::core
