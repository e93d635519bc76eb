// The literal records, reserved words and token descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer {
namespace {

// Each spelling in the table must parse to its unit, and the list has two spellings, singular and
// plural, for bars and beats.
TEST(UnitSuffixTest, ParseIsExactAndCaseSensitive) {
  const std::pair<std::string_view, UnitSuffix::Value> table[] = {
      {"bpm", UnitSuffix::Bpm},   {"Hz", UnitSuffix::Hz},     {"kHz", UnitSuffix::KHz},
      {"dB", UnitSuffix::Db},     {"ms", UnitSuffix::Ms},     {"s", UnitSuffix::S},
      {"st", UnitSuffix::St},     {"cents", UnitSuffix::Cents}, {"%", UnitSuffix::Percent},
      {"bars", UnitSuffix::Bars}, {"bar", UnitSuffix::Bars},  {"beats", UnitSuffix::Beats},
      {"beat", UnitSuffix::Beats}, {"deg", UnitSuffix::Deg},
  };
  for (const auto& [text, unit] : table) {
    const std::optional<UnitSuffix> parsed = UnitSuffix::parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, unit) << text;
  }
  // Parsing has no case folding and no prefix or plural matching, so wrong case, extra letters and
  // missing letters all give nothing; the empty text gives nothing too.
  for (std::string_view bad : {"", "BPM", "hz", "Bars", "cent", "sec", "%%", "degs"}) {
    EXPECT_FALSE(UnitSuffix::parse(bad)) << bad;
  }
}

TEST(UnitSuffixTest, NamesAndTexts) {
  const char* names[] = {"Bpm", "Hz", "KHz", "Db", "Ms", "S", "St", "Cents", "Percent", "Bars", "Beats", "Deg"};
  const char* texts[] = {"bpm", "Hz", "kHz", "dB", "ms", "s", "st", "cents", "%", "bars", "beats", "deg"};
  // Walks every Value by its number from 0 to kCount - 1, so the names and texts arrays must
  // follow the enum's order.
  for (size_t i = 0; i < UnitSuffix::kCount; ++i) {
    const UnitSuffix u(static_cast<UnitSuffix::Value>(i));
    EXPECT_EQ(u.name(), names[i]);
    EXPECT_EQ(u.text(), texts[i]);
    // For each unit, text() gives back a spelling that parse turns into the same unit, so the two
    // stay in step.
    EXPECT_EQ(UnitSuffix::parse(u.text()), u);
  }
}

TEST(PitchClassTest, SemitoneOfLetterAndAccidental) {
  struct Case {
    uint8_t letter;
    int8_t accidental;
    uint8_t semitone;
  };
  // Semitone is (natural of letter % 7 + accidental) mod 12; e.g. letter 255 gives 255 % 7 = 3,
  // natural 5; accidental 127 gives 127 mod 12 = 7; accidental -128 gives -128 + 132 = 4.
  const Case cases[] = {
      {0, 0, 0},  {1, 0, 2},  {2, 0, 4},  {3, 0, 5},   {4, 0, 7}, {5, 0, 9}, {6, 0, 11},
      {0, -1, 11}, {6, 1, 0}, {0, -2, 10}, {6, 2, 1},  {2, 1, 5}, {3, -1, 4},
      {7, 0, 0},  {13, 1, 0}, {255, 0, 5},  // the letter is taken modulo 7
      {0, 127, 7}, {0, -128, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PitchClassLit::pitch_class(c.letter, c.accidental), c.semitone)
        << int(c.letter) << " " << int(c.accidental);
  }
}

// Duplicates in kReservedWords would shrink the set below 49, so this also checks that the list
// holds no repeats.
TEST(ReservedWords, AllFortyNineAndNothingElse) {
  std::set<std::string_view> unique(kReservedWords.begin(), kReservedWords.end());
  EXPECT_EQ(unique.size(), 49u);
  for (std::string_view w : kReservedWords) EXPECT_TRUE(is_keyword(w)) << w;
  // Wrong case, an added letter, a trailing underscore or digit, and the empty text are all
  // refused.
  for (std::string_view w : {"", "Let", "lets", "tonvel0", "std", "chords", "C", "pattern_"}) {
    EXPECT_FALSE(is_keyword(w)) << w;
  }
  // Keywords are lexed as identifiers.
  const Lexed lexed = lex("tonvel", 0);
  EXPECT_EQ(lexed.tokens[0].kind, TokenKind::Ident);
  EXPECT_EQ(lexed.tokens[0].text(), "tonvel");
}

// is_keyword answers exactly as a search of kReservedWords would, for every
// reserved word and the words one edit away from one: prefixes, one more
// letter at either end, each byte's case changed, and each byte replaced
// by its neighbours.
TEST(ReservedWords, IsKeywordMatchesTheListOnNearWords) {
  // The plain linear search is the reference that is_keyword must agree with.
  const auto in_list = [](std::string_view w) {
    return std::find(kReservedWords.begin(), kReservedWords.end(), w) != kReservedWords.end();
  };
  // Seed words include a NUL byte and a byte outside ASCII, so is_keyword is also tried on bytes
  // no reserved word uses.
  std::vector<std::string> words = {"", "_", "a", "z", "{", "`", std::string(1, '\0'), "\xFF"};
  for (std::string_view k : kReservedWords) {
    const std::string w(k);
    // Prefixes run from the empty text up to the whole word; the case n == size adds the reserved
    // word itself.
    for (size_t n = 0; n <= w.size(); ++n) words.push_back(w.substr(0, n));
    for (const char* more : {"s", "_", "0", "A", "\x80"}) {
      words.push_back(w + more);
      words.push_back(more + w);
    }
    for (size_t i = 0; i < w.size(); ++i) {
      // 'A' - 'a' is -32 and lifts a lower-case letter to upper case; -1 and 1 give the
      // neighbouring bytes.
      for (int delta : {'A' - 'a', -1, 1}) {
        std::string changed = w;
        changed[i] = static_cast<char>(changed[i] + delta);
        words.push_back(changed);
      }
    }
    // Drops the first byte, the one-shorter form from the front.
    words.push_back(w.substr(1));
  }
  size_t keywords = 0;
  for (const std::string& w : words) {
    EXPECT_EQ(is_keyword(w), in_list(w)) << w;
    keywords += is_keyword(w) ? 1 : 0;
  }
  // Each reserved word enters at least once as its own full prefix, so at least
  // kReservedWords.size() hits are expected.
  EXPECT_GE(keywords, kReservedWords.size());
}

TEST(Describe, WordsForParserMessages) {
  // "C4" lexes as a note and a bare "C" as a pitch class; the list ends with the Eof token's
  // description.
  const Lexed lexed = lex("foo 1 \"s\" C4 C ..= ( %", 0);
  std::vector<std::string> described;
  for (const Token& t : lexed.tokens) described.push_back(describe(t));
  EXPECT_EQ(described, (std::vector<std::string>{"'foo'", "a number", "a string", "a note", "a pitch class",
                                                 "'..='", "'('", "'%'", "end of file"}));
  const char* punct[] = {"(", ")", "{", "}", "[", "]", ",", ":", ";", ".", "..", "..=",
                         "->", "=", "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "%"};
  for (size_t k = 0; k < std::size(punct); ++k) {
    // Assumes the punctuation kinds are laid out in the order of punct, starting at LParen.
    const auto kind = static_cast<TokenKind>(static_cast<size_t>(TokenKind::LParen) + k);
    EXPECT_EQ(punctuation_text(kind), punct[k]);
    // Lexing the text alone gives back the kind.
    const Lexed one = lex(punct[k], 0);
    // Two tokens: the punctuation itself and Eof.
    ASSERT_EQ(one.tokens.size(), 2u) << punct[k];
    EXPECT_EQ(one.tokens[0].kind, kind) << punct[k];
  }
  // Eof must be the last kind, so the kind count is its value plus one.
  EXPECT_EQ(static_cast<size_t>(TokenKind::Eof) + 1, kTokenKindCount);
}

}  // namespace
}  // namespace tonvel_lexer
