/*
 * Checks that character_prefix_size cuts text after a given number of grapheme clusters, byte for
 * byte where characters() would. It also covers trimming of white space and comparison of texts by
 * canonical form.
 */
#include "tonvel_ui/core/unicode_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tonvel_ui::core {
namespace {

TEST(UnicodeText, CharacterPrefixCountsGraphemeClusters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
    std::size_t bytes;
  };
  const std::string acute = "\xCC\x81";  // U+0301, combines with what precedes it
  const std::string flags = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // FR DE
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  // Asking for more clusters than exist gives the whole length. A combining mark stays with the
  // letter before it, so the first two clusters of ab plus the mark take 4 bytes.
  const Case cases[] = {
      {"empty", "", 3, 0},
      {"ascii cut", "abcdef", 2, 2},
      {"ascii whole", "abc", 5, 3},
      {"nothing asked", "abc", 0, 0},
      {"crlf is one", "a\r\nb", 2, 3},
      {"lone cr", "a\rb", 2, 2},
      {"mark after ascii", "ab" + acute + "cd", 2, 4},
      {"mark after ascii, then ascii", "ab" + acute + "cd", 3, 5},
      {"regional indicator pairs", flags, 1, 8},
      {"zwj sequence", family + "x", 1, family.size()},
      {"invalid byte",
       "\xFF"
       "ab",
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(character_prefix_size(c.text, c.count), c.bytes);
  }
}

// The quick path for ASCII must cut exactly where the breaker would: texts
// mixing ASCII with what extends or joins characters, cut at every count.
TEST(UnicodeText, CharacterPrefixAgreesWithTheBreaker) {
  const std::string pieces[] = {"a",
                                " ",
                                "\r",
                                "\n",
                                "\xCC\x81",
                                "\xE2\x80\x8D",
                                "\xF0\x9F\x91\xA9",
                                "\xF0\x9F\x87\xAB",
                                "\xE1\x84\x80",
                                "\xE1\x85\xA1",
                                "\xEF\xB8\x8F",
                                "\xFF",
                                "\xC3\xA9",
                                "\xE0\xA4\x95",
                                "\xE0\xA5\x8D"};
  // The fixed seed makes the 200 random texts the same on every run, so a failing round and count
  // can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
    const std::vector<std::string_view> chars = characters(text);
    std::size_t bytes = 0;
    // Counts run one past the last cluster, which checks that too large a count still stops at the
    // text's end. bytes sums the sizes of the clusters characters() returned before count.
    for (std::size_t count = 0; count <= chars.size() + 1; ++count) {
      ASSERT_EQ(character_prefix_size(text, count), bytes) << "round " << round << ", count " << count;
      if (count < chars.size()) bytes += chars[count].size();
    }
  }
}

TEST(UnicodeText, TrimWhiteSpaceTakesLineBreaksAndUnicodeSpaces) {
  // Ordinary spaces, tabs, line breaks and the trailing multi-byte space characters go from both
  // ends, while the space inside stays.
  EXPECT_EQ(trim_white_space(" \t\r\n a b \xC2\xA0\xE2\x80\x83\xC2\x85\n"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                             "x"),
            "\xE2\x80\x8B"
            "x");  // U+200B is not white space
  EXPECT_EQ(trim_white_space(" \n "), "");
}

TEST(UnicodeText, SameTextComparesCanonicalForms) {
  // A precomposed letter equals the same letter spelled as base plus combining mark, but a plain
  // letter without the mark does not.
  EXPECT_TRUE(same_text("caf\xC3\xA9", "cafe\xCC\x81"));
  EXPECT_FALSE(same_text("cafe", "caf\xC3\xA9"));
}

}  // namespace
}  // namespace tonvel_ui::core
