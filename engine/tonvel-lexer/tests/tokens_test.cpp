// Input text to tokens: kinds, payloads, spans and newline_before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token_render.hpp"
#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer {
namespace {

using testing::token_texts;

// One input and the token_text renderings expected for it, Eof included.
struct TokenCase {
  std::string input;
  std::vector<std::string> tokens;
};

// Lexes each input as file 0, compares the rendered tokens, and also requires that lexing reported
// no diagnostic at all.
void check_tokens(const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases) {
    const Lexed lexed = lex(c.input, 0);
    EXPECT_EQ(token_texts(lexed), c.tokens) << "input: " << c.input;
    EXPECT_TRUE(lexed.diagnostics.empty()) << "input: " << c.input << " first: "
                                           << (lexed.diagnostics.empty() ? "" : lexed.diagnostics[0].message);
  }
}

// Eof sits at the end offset of the input; "\r" counts as plain space, and only "\n" sets
// newline_before, shown as "^".
TEST(LexTokens, EmptyAndWhiteSpace) {
  check_tokens({
      {"", {"eof@0-0"}},
      {" \t\r ", {"eof@4-4"}},
      {"\n", {"^eof@1-1"}},
      {"x", {"id:x@0-1", "eof@1-1"}},
      {"x ", {"id:x@0-1", "eof@2-2"}},
      {"x\n", {"id:x@0-1", "^eof@2-2"}},
      {"a\r\nb", {"id:a@0-1", "^id:b@3-4", "eof@4-4"}},
      {"\n\na b\nc", {"^id:a@2-3", "id:b@4-5", "^id:c@6-7", "eof@7-7"}},
  });
}

// Longest match first: "..." gives ".." then ".", "===" gives "==" then "=", and "-->" gives "-"
// then "->".
TEST(LexTokens, PunctuationLongestMatchFirst) {
  check_tokens({
      {"(){}[],:;", {"(@0-1", ")@1-2", "{@2-3", "}@3-4", "[@4-5", "]@5-6", ",@6-7", ":@7-8",
                     ";@8-9", "eof@9-9"}},
      {". .. ..= ...", {".@0-1", "..@2-4", "..=@5-8", "..@9-11", ".@11-12", "eof@12-12"}},
      {"-> - == = != <= < >= >", {"->@0-2", "-@3-4", "==@5-7", "=@8-9", "!=@10-12", "<=@13-15",
                                  "<@16-17", ">=@18-20", ">@21-22", "eof@22-22"}},
      {"+*/%", {"+@0-1", "*@1-2", "/@2-3", "%@3-4", "eof@4-4"}},
      {"a/b", {"id:a@0-1", "/@1-2", "id:b@2-3", "eof@3-3"}},
      {"===", {"==@0-2", "=@2-3", "eof@3-3"}},
      {"-->", {"-@0-1", "->@1-3", "eof@3-3"}},
  });
}

// "let" comes out as an identifier, and H, Z and z are identifiers because no note letter is
// involved.
TEST(LexTokens, Identifiers) {
  check_tokens({
      {"_x1 abc_DEF9 let", {"id:_x1@0-3", "id:abc_DEF9@4-12", "id:let@13-16", "eof@16-16"}},
      {"H Z z", {"id:H@0-1", "id:Z@2-3", "id:z@4-5", "eof@5-5"}},
      {"x.y", {"id:x@0-1", ".@1-2", "id:y@2-3", "eof@3-3"}},
  });
}

// Underscores between digits are dropped and leading zeros ignored; a dot is taken as a fraction
// only when a digit follows, so "1." and "1..4" keep an integer; a minus sign is always its own
// token; the largest signed 64-bit value still lexes as an integer.
TEST(LexTokens, Numbers) {
  check_tokens({
      {"0 42 007", {"int:0@0-1", "int:42@2-4", "int:7@5-8", "eof@8-8"}},
      {"1_000", {"int:1000@0-5", "eof@5-5"}},
      {"1_0.2_5", {"float:10.25@0-7", "eof@7-7"}},
      {"0.5 2.0", {"float:0.5@0-3", "float:2@4-7", "eof@7-7"}},
      {"1..4", {"int:1@0-1", "..@1-3", "int:4@3-4", "eof@4-4"}},
      {"1..=4", {"int:1@0-1", "..=@1-4", "int:4@4-5", "eof@5-5"}},
      {"1.", {"int:1@0-1", ".@1-2", "eof@2-2"}},
      {"1._5", {"int:1@0-1", ".@1-2", "id:_5@2-4", "eof@4-4"}},
      {"1.5.5", {"float:1.5@0-3", ".@3-4", "int:5@4-5", "eof@5-5"}},
      {"-3", {"-@0-1", "int:3@1-2", "eof@2-2"}},
      {"9223372036854775807", {"int:9223372036854775807@0-19", "eof@19-19"}},
      {"0.1", {"float:0.1@0-3", "eof@3-3"}},
  });
}

// A unit joins a number only when written right against it: "5%3" is 5 percent then 3, while "5 %
// 3" is the remainder operator.
TEST(LexTokens, UnitSuffixes) {
  check_tokens({
      {"120bpm", {"int:120/Bpm@0-6", "eof@6-6"}},
      {"440Hz 2kHz", {"int:440/Hz@0-5", "int:2/KHz@6-10", "eof@10-10"}},
      {"-6dB", {"-@0-1", "int:6/Db@1-4", "eof@4-4"}},
      {"250ms 2s 7st 50cents", {"int:250/Ms@0-5", "int:2/S@6-8", "int:7/St@9-12",
                                "int:50/Cents@13-20", "eof@20-20"}},
      {"50%", {"int:50/Percent@0-3", "eof@3-3"}},
      {"4bars 1bar 3beats 1beat 90deg",
       {"int:4/Bars@0-5", "int:1/Bars@6-10", "int:3/Beats@11-17", "int:1/Beats@18-23",
        "int:90/Deg@24-29", "eof@29-29"}},
      {"1.5s", {"float:1.5/S@0-4", "eof@4-4"}},
      {"5%3", {"int:5/Percent@0-2", "int:3@2-3", "eof@3-3"}},
      {"5 % 3", {"int:5@0-1", "%@2-3", "int:3@4-5", "eof@5-5"}},
      {"1_000Hz", {"int:1000/Hz@0-7", "eof@7-7"}},
      {"2s.x", {"int:2/S@0-2", ".@2-3", "id:x@3-4", "eof@4-4"}},
  });
}

// Any letter, digit or underscore following the whole note or pitch class makes the word an
// identifier, as in "C10", "Bbm" and "A_".
TEST(LexTokens, NotesPitchClassesAndIdentifiers) {
  // Letters: C 0, D 1, E 2, F 3, G 4, A 5, B 6.
  check_tokens({
      {"C4 C#4 Cb4 C##4 Cbb4 C-1 B9",
       {"note:0,0,4@0-2", "note:0,1,4@3-6", "note:0,-1,4@7-10", "note:0,2,4@11-15",
        "note:0,-2,4@16-20", "note:0,0,-1@21-24", "note:6,0,9@25-27", "eof@27-27"}},
      {"F#3 Bb-1 E##2 Dbb5 A0 G7",
       {"note:3,1,3@0-3", "note:6,-1,-1@4-8", "note:2,2,2@9-13", "note:1,-2,5@14-18",
        "note:5,0,0@19-21", "note:4,0,7@22-24", "eof@24-24"}},
      {"C C# Bb", {"pc:0,0@0-1", "pc:0,1@2-4", "pc:6,-1@5-7", "eof@7-7"}},
      {"A B D E F G", {"pc:5,0@0-1", "pc:6,0@2-3", "pc:1,0@4-5", "pc:2,0@6-7", "pc:3,0@8-9",
                       "pc:4,0@10-11", "eof@11-11"}},
      {"Eb,", {"pc:2,-1@0-2", ",@2-3", "eof@3-3"}},
      {"(D4)", {"(@0-1", "note:1,0,4@1-3", ")@3-4", "eof@4-4"}},
      {"C10 A4x Bbm Cmaj Bb4x C45 Cb_ A_",
       {"id:C10@0-3", "id:A4x@4-7", "id:Bbm@8-11", "id:Cmaj@12-16", "id:Bb4x@17-21",
        "id:C45@22-25", "id:Cb_@26-29", "id:A_@30-32", "eof@32-32"}},
      // The octave -1 is refused when a digit follows; the pitch class stands.
      {"C-12", {"pc:0,0@0-1", "-@1-2", "int:12@2-4", "eof@4-4"}},
      {"C-2", {"pc:0,0@0-1", "-@1-2", "int:2@2-3", "eof@3-3"}},
      {"C4.5", {"note:0,0,4@0-2", ".@2-3", "int:5@3-4", "eof@4-4"}},
      {"G#-1", {"note:4,1,-1@0-4", "eof@4-4"}},
      {"Bb", {"pc:6,-1@0-2", "eof@2-2"}},
  });
}

// Escaped values are decoded to UTF-8, raw bytes inside quotes are kept as written, even invalid
// ones, and comment markers inside a string are plain text.
TEST(LexTokens, StringsAndEscapes) {
  check_tokens({
      {R"("")", {"str:@0-2", "eof@2-2"}},
      {R"("a b")", {"str:a b@0-5", "eof@5-5"}},
      {R"("a\u{1F3B5}b")", {"str:a\xF0\x9F\x8E\xB5" "b@0-13", "eof@13-13"}},
      {R"("\u{41}\u{e9}\u{10FFFF}")",
       {"str:A\xC3\xA9\xF4\x8F\xBF\xBF@0-24", "eof@24-24"}},
      {R"("\"\\\n\t")", {"str:\"\\\n\t@0-10", "eof@10-10"}},
      {"\"\xC3\xA9\xFF\x80\"", {"str:\xC3\xA9\xFF\x80@0-6", "eof@6-6"}},
      {R"("x" "y")", {"str:x@0-3", "str:y@4-7", "eof@7-7"}},
      {"\"// not /* a comment\"", {"str:// not /* a comment@0-21", "eof@21-21"}},
  });
  // The value of a string with escapes is exactly the decoded characters.
  const Lexed lexed = lex(R"("a\u{1F3B5}b")", 0);
  // One byte for 'a', four for a code point above U+FFFF in UTF-8, and one for 'b', six in all.
  EXPECT_EQ(lexed.tokens[0].text().size(), 6u);
}

// Names and strings without escapes view the source text; values with
// escapes live in the result's store and survive moving the result (run
// under AddressSanitizer, a dangling view fails here).
TEST(LexTokens, TextsViewTheSourceOrTheResultsStore) {
  // A name, a plain string, a string with an escape, and an open string whose bad escape "\q"
  // yields no character.
  const std::string src = "name \"plain\" \"tab\\t\" \"open \\q";
  std::vector<Token> tokens;
  {
    Lexed lexed = lex(src, 0);
    // Four tokens and Eof.
    ASSERT_EQ(lexed.tokens.size(), 5u);
    const auto in_source = [&](std::string_view v) {
      return v.data() >= src.data() && v.data() + v.size() <= src.data() + src.size();
    };
    EXPECT_TRUE(in_source(lexed.tokens[0].text()));
    EXPECT_TRUE(in_source(lexed.tokens[1].text()));
    EXPECT_FALSE(in_source(lexed.tokens[2].text()));
    EXPECT_FALSE(in_source(lexed.tokens[3].text()));
    // Only the two strings with escapes have a value in the store.
    EXPECT_EQ(lexed.values.size(), 2u);
    Lexed moved = std::move(lexed);
    EXPECT_EQ(moved.tokens[2].text(), "tab\t");
    EXPECT_EQ(moved.tokens[3].text(), "open ");
    // The copied tokens view either src or the store, which from here on belongs to moved and then
    // to assigned.
    tokens = moved.tokens;
    Lexed assigned;
    assigned = std::move(moved);
    // Moving the result again still leaves the copied views pointing into a live store.
    EXPECT_EQ(tokens[2].text(), "tab\t");
  }
  // Only the views into src are read here; the store went with the result when the block ended.
  EXPECT_EQ(tokens[0].text(), "name");  // the source outlives the result
  EXPECT_EQ(tokens[1].text(), "plain");
}

// Token must fit in 32 bytes.
TEST(LexTokens, TokenIsCompact) { EXPECT_LE(sizeof(Token), 32u); }

// Comments make no tokens, but a line feed inside a block comment still sets newline_before on the
// next token, Eof included.
TEST(LexTokens, NewlineBeforeCountsLineFeedsInsideBlockComments) {
  check_tokens({
      {"a /* x */ b", {"id:a@0-1", "id:b@10-11", "eof@11-11"}},
      {"a /* x\n */ b", {"id:a@0-1", "^id:b@11-12", "eof@12-12"}},
      {"a // c\nb", {"id:a@0-1", "^id:b@7-8", "eof@8-8"}},
      {"a // c", {"id:a@0-1", "eof@6-6"}},
      {"a /* c */", {"id:a@0-1", "eof@9-9"}},
      {"a /*\n*/", {"id:a@0-1", "^eof@7-7"}},
  });
}

// The "$" is dropped with one diagnostic, and the line feed before it carries over to "b".
TEST(LexTokens, UnexpectedCharacterKeepsNewlineSeen) {
  const Lexed lexed = lex("a\n$ b", 0);
  EXPECT_EQ(token_texts(lexed), (std::vector<std::string>{"id:a@0-1", "^id:b@4-5", "eof@5-5"}));
  ASSERT_EQ(lexed.diagnostics.size(), 1u);
}

TEST(LexTokens, FileNumberGoesIntoEverySpan) {
  // The test expects two diagnostics from this text.
  const Lexed lexed = lex("x \"y\n// c\n$", 7);
  for (const Token& t : lexed.tokens) EXPECT_EQ(t.span.file, 7u);
  for (const Comment& c : lexed.comments) EXPECT_EQ(c.span.file, 7u);
  ASSERT_EQ(lexed.diagnostics.size(), 2u);
  for (const auto& d : lexed.diagnostics) {
    EXPECT_EQ(d.span.file, 7u);
    // A diagnostic's fix is optional; when present its span names the same file.
    if (d.fix) {
      EXPECT_EQ(d.fix->span.file, 7u);
    }
  }
}

// The Eof offset shows kMaxSourceBytes is 4194304: a text exactly that long is lexed in full, with
// the newline at its end marked on Eof.
TEST(LexTokens, SourceOfExactlyTheLimitIsLexed) {
  std::string text(kMaxSourceBytes, ' ');
  text[0] = 'x';
  text[kMaxSourceBytes - 1] = '\n';
  const Lexed lexed = lex(text, 0);
  EXPECT_TRUE(lexed.diagnostics.empty());
  EXPECT_EQ(token_texts(lexed),
            (std::vector<std::string>{"id:x@0-1", "^eof@4194304-4194304"}));
}

}  // namespace
}  // namespace tonvel_lexer
