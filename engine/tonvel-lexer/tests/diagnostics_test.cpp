// Input text to diagnostics: code, message, span, help and fix; and the
// tokens lexing goes on with.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "token_render.hpp"
#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer {
namespace {

using testing::token_texts;
using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Severity;
using tonvel_ir::diag::Span;

// Byte offsets of the text the fix replaces; start equal to end means an insertion, as in the
// close-the-string fix at 4-4.
struct ExpectedFix {
  std::string title;
  uint32_t start, end;
  std::string replacement;
};

// help becomes the diagnostic's suggestion; severity is absent because check requires every
// diagnostic to be an error.
struct ExpectedDiag {
  std::string code;
  std::string message;
  uint32_t start, end;
  std::optional<std::string> help = std::nullopt;
  std::optional<ExpectedFix> fix = std::nullopt;
};

// Diagnostics are listed in the order the lexer emits them, and tokens as token_texts renders
// them, ending with eof.
struct DiagCase {
  std::string input;
  std::vector<ExpectedDiag> diagnostics;
  std::vector<std::string> tokens;
};

// Uses file id 0 for both spans because check lexes every input with id 0, so spans compare equal
// field for field.
Diagnostic make(const ExpectedDiag& e) {
  Diagnostic d = Diagnostic::error(e.code, Span{0, e.start, e.end}, e.message);
  d.suggestion = e.help;
  if (e.fix) {
    d.fix = tonvel_ir::diag::Fix{e.fix->title, Span{0, e.fix->start, e.fix->end}, e.fix->replacement};
  }
  return d;
}

// Each case checks the diagnostics and also the tokens lexing produced after them, so the recovery
// after each error is fixed too.
void check(const std::vector<DiagCase>& cases) {
  for (const DiagCase& c : cases) {
    const Lexed lexed = lex(c.input, 0);
    std::vector<Diagnostic> expected;
    for (const ExpectedDiag& e : c.diagnostics) expected.push_back(make(e));
    // ASSERT stops the case before indexing past the end; diagnostics are compared by position, so
    // order matters.
    ASSERT_EQ(lexed.diagnostics.size(), expected.size()) << "input: " << c.input;
    for (size_t i = 0; i < expected.size(); ++i) {
      const Diagnostic& got = lexed.diagnostics[i];
      EXPECT_EQ(got.code, expected[i].code) << "input: " << c.input;
      EXPECT_EQ(got.message, expected[i].message) << "input: " << c.input;
      // The extra output shows the actual offsets when spans differ.
      EXPECT_EQ(got.span, expected[i].span) << "input: " << c.input << " got " << got.span.start
                                            << "-" << got.span.end;
      EXPECT_EQ(got.suggestion, expected[i].suggestion) << "input: " << c.input;
      EXPECT_EQ(got.fix, expected[i].fix) << "input: " << c.input;
      EXPECT_EQ(got.severity, Severity::Error);
      EXPECT_TRUE(got.related.empty());
    }
    EXPECT_EQ(token_texts(lexed), c.tokens) << "input: " << c.input;
  }
}

// Names each unit once, in suffix-table order, leaving out the singular forms bar and beat.
const std::string kUnitHelp =
    "units are bpm, Hz, kHz, dB, ms, s, st, cents, %, bars, beats, deg; put a space before an "
    "identifier";
const std::string kUnicodeHelp = "write \\u{1F3B5} with 1 to 6 hexadecimal digits";
const std::string kEscapeHelp = "valid escapes are \\n \\t \\\" \\\\ \\u{HEX}";

TEST(LexDiagnostics, UnexpectedCharacters) {
  check({
      {"$$$ x", {{"L0001", "unexpected character '$'", 0, 3}}, {"id:x@4-5", "eof@5-5"}},
      {"$ $", {{"L0001", "unexpected character '$'", 0, 1}, {"L0001", "unexpected character '$'", 2, 3}},
       {"eof@3-3"}},
      {"a$b", {{"L0001", "unexpected character '$'", 1, 2}}, {"id:a@0-1", "id:b@2-3", "eof@3-3"}},
      {"\xC3\xA9$", {{"L0001", "unexpected character '\\u{e9}'", 0, 3}}, {"eof@3-3"}},
      {"\xF0\x9F\x8E\xB5", {{"L0001", "unexpected character '\\u{1f3b5}'", 0, 4}}, {"eof@4-4"}},
      {"!", {{"L0001", "unexpected character '!'", 0, 1}}, {"eof@1-1"}},
      {"!!=", {{"L0001", "unexpected character '!'", 0, 1}}, {"!=@1-3", "eof@3-3"}},
      {"'", {{"L0001", "unexpected character '\\''", 0, 1}}, {"eof@1-1"}},
      {"\\", {{"L0001", "unexpected character '\\\\'", 0, 1}}, {"eof@1-1"}},
      {"\f", {{"L0001", "unexpected character '\\u{c}'", 0, 1}}, {"eof@1-1"}},
      {std::string("\0", 1), {{"L0001", "unexpected character '\\u{0}'", 0, 1}}, {"eof@1-1"}},
      {"\x7F", {{"L0001", "unexpected character '\\u{7f}'", 0, 1}}, {"eof@1-1"}},
      {"#@?~`^&|", {{"L0001", "unexpected character '#'", 0, 8}}, {"eof@8-8"}},
      // An L0001 merges only into an L0001 that ends right where it starts.
      {"\"\\q\"$", {{"L0005", "unknown escape sequence", 1, 3, kEscapeHelp},
                    {"L0001", "unexpected character '$'", 4, 5}},
       {"str:@0-4", "eof@5-5"}},
      {"C##", {{"L0001", "unexpected character '#'", 2, 3}}, {"pc:0,1@0-2", "eof@3-3"}},
      {"C#m", {{"L0001", "unexpected character '#'", 1, 2}},
       {"id:C@0-1", "id:m@2-3", "eof@3-3"}},
  });
}

// Each invalid byte is named U+FFFD and merges with neighbouring unexpected characters; in "$\xFF"
// the merged diagnostic keeps the name of '$'.
TEST(LexDiagnostics, InvalidUtf8OutsideStringsIsOneCharacterPerByte) {
  check({
      {"\xFF", {{"L0001", "unexpected character '\\u{fffd}'", 0, 1}}, {"eof@1-1"}},
      {"\x80\x81 x", {{"L0001", "unexpected character '\\u{fffd}'", 0, 2}}, {"id:x@3-4", "eof@4-4"}},
      // A truncated sequence: the lead byte is invalid alone and 'a' goes on.
      {"\xE2\x82" "a", {{"L0001", "unexpected character '\\u{fffd}'", 0, 2}}, {"id:a@2-3", "eof@3-3"}},
      // Overlong and surrogate encodings are invalid byte by byte.
      {"\xC0\xAF\xED\xA0\x80", {{"L0001", "unexpected character '\\u{fffd}'", 0, 5}}, {"eof@5-5"}},
      {"$\xFF", {{"L0001", "unexpected character '$'", 0, 2}}, {"eof@2-2"}},
      {"x\xC3", {{"L0001", "unexpected character '\\u{fffd}'", 1, 2}}, {"id:x@0-1", "eof@2-2"}},
  });
}

// The span runs from the opening quote to the end of the line or input, excluding the line feed,
// and the fix inserts a quote at its end. The token keeps the text decoded so far, so \n inside it
// is still a line feed.
TEST(LexDiagnostics, UnclosedStrings) {
  check({
      {"\"abc\nx",
       {{"L0002", "this string is never closed", 0, 4, std::nullopt, ExpectedFix{"close the string", 4, 4, "\""}}},
       {"str:abc@0-4", "^id:x@5-6", "eof@6-6"}},
      {"\"abc",
       {{"L0002", "this string is never closed", 0, 4, std::nullopt, ExpectedFix{"close the string", 4, 4, "\""}}},
       {"str:abc@0-4", "eof@4-4"}},
      {"\"",
       {{"L0002", "this string is never closed", 0, 1, std::nullopt, ExpectedFix{"close the string", 1, 1, "\""}}},
       {"str:@0-1", "eof@1-1"}},
      // A backslash as the last byte ends the string.
      {"\"ab\\",
       {{"L0002", "this string is never closed", 0, 4, std::nullopt, ExpectedFix{"close the string", 4, 4, "\""}}},
       {"str:ab@0-4", "eof@4-4"}},
      {"x = \"a\\n\n",
       {{"L0002", "this string is never closed", 4, 8, std::nullopt, ExpectedFix{"close the string", 8, 8, "\""}}},
       {"id:x@0-1", "=@2-3", "str:a\n@4-8", "^eof@9-9"}},
  });
}

TEST(LexDiagnostics, Escapes) {
  check({
      {R"("\u{}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}}, {"str:{}@0-6", "eof@6-6"}},
      {R"("\u{1234567}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}},
       {"str:{1234567}@0-13", "eof@13-13"}},
      {R"("\u{D800}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}},
       {"str:{D800}@0-10", "eof@10-10"}},
      {R"("\u{DFFF}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}},
       {"str:{DFFF}@0-10", "eof@10-10"}},
      {R"("\u{110000}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}},
       {"str:{110000}@0-12", "eof@12-12"}},
      {R"("\u{41")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}}, {"str:{41@0-7", "eof@7-7"}},
      {R"("\u{4G}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}}, {"str:{4G}@0-8", "eof@8-8"}},
      {R"("\u{00000041}")", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp}},
       {"str:{00000041}@0-14", "eof@14-14"}},
      {"\"\\u{", {{"L0005", "invalid unicode escape", 1, 3, kUnicodeHelp},
                  {"L0002", "this string is never closed", 0, 4, std::nullopt, ExpectedFix{"close the string", 4, 4, "\""}}},
       {"str:{@0-4", "eof@4-4"}},
      {R"("\q")", {{"L0005", "unknown escape sequence", 1, 3, kEscapeHelp}}, {"str:@0-4", "eof@4-4"}},
      {R"("\u41")", {{"L0005", "unknown escape sequence", 1, 3, kEscapeHelp}}, {"str:41@0-6", "eof@6-6"}},
      {"\"\\\xC3\xA9x\"", {{"L0005", "unknown escape sequence", 1, 4, kEscapeHelp}}, {"str:x@0-6", "eof@6-6"}},
      {"\"\\\xFFx\"", {{"L0005", "unknown escape sequence", 1, 3, kEscapeHelp}}, {"str:x@0-5", "eof@5-5"}},
      // A backslash before a line feed continues the string on the next line.
      {"\"a\\\nb\" c", {{"L0005", "unknown escape sequence", 2, 4, kEscapeHelp}},
       {"str:ab@0-6", "id:c@7-8", "eof@8-8"}},
  });
}

TEST(LexDiagnostics, UnclosedBlockComment) {
  // Lexed separately because check does not look at comments.
  const Lexed lexed = lex("x /* a /* b */\ny", 0);
  check({{"x /* a /* b */\ny", {{"L0003", "this block comment is never closed", 2, 4, "add */"}}, {"id:x@0-1", "^eof@16-16"}},
         {"/*", {{"L0003", "this block comment is never closed", 0, 2, "add */"}}, {"eof@2-2"}},
         {"/*/", {{"L0003", "this block comment is never closed", 0, 2, "add */"}}, {"eof@3-3"}}});
  // The unclosed comment is still recorded, running to the end of the input, 2-16.
  ASSERT_EQ(lexed.comments.size(), 1u);
  EXPECT_EQ(lexed.comments[0].text, "/* a /* b */\ny");
  EXPECT_EQ(lexed.comments[0].span, (Span{0, 2, 16}));
}

// The span covers only the suffix, after any underscore, and the number token keeps the whole
// literal without a unit. A suffix equal to a table text but for case gets a fix with that text,
// so "BAR" becomes "bar", not "bars"; any other suffix gets the unit list as help. Digits belong
// to the suffix, so "1bpm2" is not bpm.
TEST(LexDiagnostics, UnknownUnits) {
  // The fix replaces the suffix with the suggested text, quoted in the title.
  auto fix = [](std::string suffix, uint32_t start, uint32_t end) {
    return ExpectedFix{"did you mean '" + suffix + "'?", start, end, suffix};
  };
  check({
      {"120BPM", {{"L0004", "unknown unit 'BPM'", 3, 6, std::nullopt, fix("bpm", 3, 6)}}, {"int:120@0-6", "eof@6-6"}},
      {"440hz", {{"L0004", "unknown unit 'hz'", 3, 5, std::nullopt, fix("Hz", 3, 5)}}, {"int:440@0-5", "eof@5-5"}},
      {"2KHZ", {{"L0004", "unknown unit 'KHZ'", 1, 4, std::nullopt, fix("kHz", 1, 4)}}, {"int:2@0-4", "eof@4-4"}},
      {"4BAR", {{"L0004", "unknown unit 'BAR'", 1, 4, std::nullopt, fix("bar", 1, 4)}}, {"int:4@0-4", "eof@4-4"}},
      {"3DB", {{"L0004", "unknown unit 'DB'", 1, 3, std::nullopt, fix("dB", 1, 3)}}, {"int:3@0-3", "eof@3-3"}},
      {"1.5S", {{"L0004", "unknown unit 'S'", 3, 4, std::nullopt, fix("s", 3, 4)}}, {"float:1.5@0-4", "eof@4-4"}},
      {"4xyz", {{"L0004", "unknown unit 'xyz'", 1, 4, kUnitHelp}}, {"int:4@0-4", "eof@4-4"}},
      {"3x", {{"L0004", "unknown unit 'x'", 1, 2, kUnitHelp}}, {"int:3@0-2", "eof@2-2"}},
      {"3_x", {{"L0004", "unknown unit 'x'", 2, 3, kUnitHelp}}, {"int:3@0-3", "eof@3-3"}},
      {"2C4", {{"L0004", "unknown unit 'C4'", 1, 3, kUnitHelp}}, {"int:2@0-3", "eof@3-3"}},
      {"1bpm2", {{"L0004", "unknown unit 'bpm2'", 1, 5, kUnitHelp}}, {"int:1@0-5", "eof@5-5"}},
  });
}

// 9223372036854775808 is one past the largest signed 64-bit value. The span covers the whole
// literal, underscores included, the value becomes 0 and a valid unit is kept, as in 0/Hz.
TEST(LexDiagnostics, IntegerOverflow) {
  check({
      {"9223372036854775808", {{"L0006", "this integer does not fit in 64 bits", 0, 19}}, {"int:0@0-19", "eof@19-19"}},
      {"18446744073709551616Hz", {{"L0006", "this integer does not fit in 64 bits", 0, 20}},
       {"int:0/Hz@0-22", "eof@22-22"}},
      {"9_223_372_036_854_775_808", {{"L0006", "this integer does not fit in 64 bits", 0, 25}},
       {"int:0@0-25", "eof@25-25"}},
      {"99999999999999999999999999999999 1",
       {{"L0006", "this integer does not fit in 64 bits", 0, 32}}, {"int:0@0-32", "int:1@33-34", "eof@34-34"}},
  });
}

// A float literal whose nearest double is not finite is refused like an
// integer that does not fit; the value becomes 0.0.
TEST(LexDiagnostics, FloatOverflowIsAnError) {
  // 400 nines and ".5" make 402 bytes, far above the largest double, near 1.8e308.
  const std::string huge = std::string(400, '9') + ".5";
  check({
      {huge, {{"L0006", "this number does not fit in a 64-bit float", 0, 402}}, {"float:0@0-402", "eof@402-402"}},
      {std::string("1").append(309, '0').append(".0dB"),
       {{"L0006", "this number does not fit in a 64-bit float", 0, 312}}, {"float:0/Db@0-314", "eof@314-314"}},
  });
  // The largest double and a value that still rounds down to it are fine.
  const std::string max_text = "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0";
  // The exact decimal value of the largest double.
  const Lexed max_lexed = lex(max_text, 0);
  EXPECT_TRUE(max_lexed.diagnostics.empty());
  // The value must be the largest double itself, not infinity.
  EXPECT_EQ(max_lexed.tokens[0].number(), NumLit::make_float(std::numeric_limits<double>::max()));
}

// A float literal too small for a normal double gets its nearest double,
// subnormal or zero, without a diagnostic.
TEST(LexDiagnostics, FloatUnderflowIsTheNearestDouble) {
  struct Case {
    std::string text;
    double value;
  };
  // The smallest subnormal is about 4.94e-324, so 1e-401 rounds to zero and 1e-310 stays
  // subnormal. 3e-324 lies above half of it and rounds up, while 2e-324 lies below and becomes 0.
  // The last case has underscores in the integer part and the same 323 zeros before the 3.
  const std::vector<Case> cases = {
      {"0." + std::string(400, '0') + "1", 0.0},
      {"0." + std::string(309, '0') + "1", 1e-310},
      {"0." + std::string(323, '0') + "49406564584124654", std::numeric_limits<double>::denorm_min()},
      {"0." + std::string(323, '0') + "3", std::numeric_limits<double>::denorm_min()},
      {"0." + std::string(323, '0') + "2", 0.0},
      {"0_0.0" + std::string(322, '0') + "3", std::numeric_limits<double>::denorm_min()},
  };
  for (const Case& c : cases) {
    const Lexed lexed = lex(c.text, 0);
    EXPECT_TRUE(lexed.diagnostics.empty()) << c.text;
    // Only the number and eof: the long literal stays one token.
    ASSERT_EQ(lexed.tokens.size(), 2u);
    EXPECT_EQ(lexed.tokens[0].number(), NumLit::make_float(c.value)) << c.text;
  }
}

// Input one byte over kMaxSourceBytes is refused before any scan, with a single L0007 and an Eof
// at 0-0.
TEST(LexDiagnostics, SourceOverTheLimitIsNotScanned) {
  std::string text(kMaxSourceBytes + 1, ' ');
  // A comment and an unexpected character at the start would show up as a comment or an L0001 if
  // any scanning happened.
  text.replace(0, 6, "// x $");
  const Lexed lexed = lex(text, 3);
  ASSERT_EQ(lexed.diagnostics.size(), 1u);
  const Diagnostic& d = lexed.diagnostics[0];
  EXPECT_EQ(d.code, "L0007");
  // The message reports the actual and limit sizes in bytes.
  EXPECT_EQ(d.message, "the source is 4194305 bytes; the limit is 4194304 bytes");
  // The span is empty at offset 0 and carries the file id passed to lex, here 3.
  EXPECT_EQ(d.span, (Span{3, 0, 0}));
  EXPECT_FALSE(d.suggestion);
  EXPECT_FALSE(d.fix);
  EXPECT_TRUE(lexed.comments.empty());
  ASSERT_EQ(lexed.tokens.size(), 1u);
  EXPECT_EQ(lexed.tokens[0].kind, TokenKind::Eof);
  EXPECT_EQ(lexed.tokens[0].span, (Span{3, 0, 0}));
  EXPECT_FALSE(lexed.tokens[0].newline_before);
}

}  // namespace
}  // namespace tonvel_lexer
