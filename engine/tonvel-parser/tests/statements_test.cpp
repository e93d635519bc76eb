// Blocks and statements: separation, every statement form, if chains,
// statement diagnostics and recovery.

#include <gtest/gtest.h>

#include "diag_table.hpp"
#include "test_support.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_parser/statement_words.hpp"
#include "tree_text.hpp"

namespace tonvel_parser::testing {
namespace {

// Parses one statement inside a composition and checks its tag and that
// nothing was reported.
const ast::Stmt& only_stmt(const Parsed& p) {
  // Returns the only statement of the composition body and throws when there are none or several,
  // which GoogleTest reports as a failure of the calling test; the diagnostics are left for the
  // caller to check.
  const auto& body = comp_body(p);
  if (body.stmts.size() != 1) throw std::runtime_error("expected one statement");
  return body.stmts[0];
}

// One row of the form table: the source of a single statement and the alternative it must become.
struct FormCase {
  const char* source;
  size_t tag;  // index of the StmtKind alternative
};

class StatementForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(StatementForm, ParsesWithoutDiagnostics) {
  const auto p = parser::parse(in_comp(GetParam().source), 0);
  EXPECT_EQ(codes(p), "") << GetParam().source;
  EXPECT_EQ(only_stmt(p).kind.index(), GetParam().tag) << GetParam().source;
}

// Some tags appear twice: `let` and `const` give the same alternative, as do `play` and `chord`,
// and also `volume 0.8` and a bare `legato`.
INSTANTIATE_TEST_SUITE_P(
    AllForms, StatementForm,
    ::testing::Values(
        FormCase{"let x = 1", 0}, FormCase{"const x: Number = 1", 0}, FormCase{"gain = 0.5", 1},
        FormCase{"tempo 120bpm ramp 4bars", 2}, FormCase{"key D minor", 3},
        FormCase{"signature 7/8", 4}, FormCase{"seed 42", 5}, FormCase{"tuning 442Hz", 6},
        FormCase{"swing 0.6 of 1/8 { play C4 }", 7},
        FormCase{"instrument piano: GrandPiano { gain -3dB }", 8},
        FormCase{"audio vox { clip \"a.wav\" at 0bars }", 9},
        FormCase{"clip \"loop.wav\" at 4bars gain -6dB", 10}, FormCase{"bus hall { }", 11},
        FormCase{"master { gain 0dB }", 12}, FormCase{"marker \"Chorus\" at 16bars", 13},
        FormCase{"play C4 duration 1/4 velocity 0.8 staccato", 14},
        FormCase{"chord [C4, E4, G4] duration 1/2", 14}, FormCase{"rest 1/4", 15},
        FormCase{"sequence { }", 16}, FormCase{"voice { }", 17}, FormCase{"parallel { }", 18},
        FormCase{"at 4bars { }", 19}, FormCase{"repeat 4 { }", 20},
        FormCase{"for p in [C4, E4] { play p }", 21}, FormCase{"if a { } else { }", 22},
        FormCase{"tuplet 3 in 2 { }", 23}, FormCase{"transpose 12st", 24},
        FormCase{"return", 25}, FormCase{"effects { reverb hall(mix: 0.2) }", 26},
        FormCase{"automate gain { 0: -12dB, 2bars: 0dB linear }", 27},
        FormCase{"send verb -6dB pre", 28}, FormCase{"default velocity 0.7", 29},
        FormCase{"volume 0.8", 30}, FormCase{"legato", 30}, FormCase{"riff(2)", 31}));

TEST(Statements, OptionalPartsAreRead) {
  // Each case parses one statement alone in a composition and checks that the parts it leaves out
  // come back as null pointers, empty lists or false flags.
  auto stmt_of = [](const char* src) {
    return parser::parse(in_comp(src), 0);
  };
  {
    const auto p = stmt_of("tempo 96bpm");
    EXPECT_FALSE(ast::get<ast::TempoStmt>(only_stmt(p).kind).ramp != nullptr);
  }
  {
    const auto p = stmt_of("swing 60%");
    const auto& s = ast::get<ast::SwingStmt>(only_stmt(p).kind);
    EXPECT_FALSE(s.unit != nullptr);
    EXPECT_FALSE(s.body != nullptr);
  }
  {
    const auto p = stmt_of("transpose 7st { play C4 }");
    EXPECT_TRUE(ast::get<ast::TransposeStmt>(only_stmt(p).kind).body != nullptr);
  }
  {
    // Without a mode the key reads as major, with an empty mode span placed right where the
    // tonic's span ends.
    const auto p = stmt_of("key D");
    const auto& k = ast::get<ast::KeyStmt>(only_stmt(p).kind);
    EXPECT_EQ(k.mode.name, "major");
    EXPECT_TRUE(k.mode.span.empty());
    EXPECT_EQ(k.mode.span.start, k.tonic_span.end);
    EXPECT_EQ(k.tonic.letter, 1);
  }
  {
    const auto p = stmt_of("send verb pre");
    const auto& s = ast::get<ast::SendStmt>(only_stmt(p).kind);
    EXPECT_FALSE(s.gain != nullptr);
    EXPECT_TRUE(s.pre_fader);
  }
  {
    const auto p = stmt_of("send verb -6dB");
    const auto& s = ast::get<ast::SendStmt>(only_stmt(p).kind);
    EXPECT_TRUE(s.gain != nullptr);
    EXPECT_FALSE(s.pre_fader);
  }
  {
    const auto p = stmt_of("clip \"a.wav\"");
    EXPECT_TRUE(ast::get<ast::ClipStmt>(only_stmt(p).kind).options.empty());
  }
  {
    // The value of a setting is any expression on its line.
    const auto p = stmt_of("x + 1");
    const auto& s = ast::get<ast::SettingStmt>(only_stmt(p).kind);
    // The expected value "1", rather than a sum with x, shows that the name at the start of the
    // line is read as the setting's name and the rest as its value.
    EXPECT_EQ(s.name.name, "x");
    EXPECT_EQ(tree_text(*s.value), "1");
  }
  {
    // `output master` names the master, although `master` is a reserved word.
    const auto p = stmt_of("output master");
    EXPECT_TRUE(p.diagnostics.empty());
    const auto& s = ast::get<ast::SettingStmt>(only_stmt(p).kind);
    EXPECT_EQ(s.name.name, "output");
    EXPECT_EQ(tree_text(*s.value), "master");
  }
  {
    const auto p = stmt_of("return x * 2");
    EXPECT_EQ(tree_text(*ast::get<ast::ReturnStmt>(only_stmt(p).kind).value), "mul(x, 2)");
  }
}

TEST(Statements, SpansRunFromFirstToLastToken) {
  const std::string src = in_comp("  play C4 duration 1/4   // x");
  const auto p = parser::parse(src, 0);
  const auto& s = only_stmt(p);
  // The statement's span starts at `play` and stops at the end of `1/4`, so the leading spaces,
  // the trailing spaces and the line comment are left out; the body's span starts at its opening
  // brace.
  EXPECT_EQ(s.span.start, offset_of(src, "play"));
  EXPECT_EQ(s.span.end, offset_of(src, "1/4") + 3);
  EXPECT_EQ(comp_body(p).span.start, offset_of(src, "{"));
  EXPECT_EQ(comp_body(p).span.end, static_cast<uint32_t>(src.size() - 1));
}

TEST(Statements, SeparatorsAndP1013) {
  // Two statements on one line need a separator, so `play D4` gets P1013; extra semicolons make no
  // statements of their own, leaving play, play, rest and rest, and they raise no diagnostic.
  const std::string src = in_comp("play C4 play D4\nrest 1/4; rest 1/8;;\n;");
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(comp_body(p).stmts.size(), 4u);
  ASSERT_EQ(p.diagnostics.size(), 1u);
  const auto& d = p.diagnostics[0];
  EXPECT_EQ(d.code, "P1013");
  EXPECT_EQ(d.message, "expected a new line or ';' before 'play'");
  EXPECT_EQ(d.span.start, offset_of(src, "play D4"));
  ASSERT_TRUE(d.fix.has_value());
  EXPECT_EQ(d.fix->title, "insert ';'");
  EXPECT_EQ(d.fix->replacement, ";");
  // The fix inserts ';' at the space before `play D4`, just after `C4`, while the diagnostic
  // itself points at `play D4`.
  EXPECT_EQ(d.fix->span.start, offset_of(src, " play D4"));
}

// A statement keyword must be reserved, or a variable of that name would be
// read as the statement; a setting is a plain name and must not be.
TEST(Statements, StatementWordsAreReservedExceptSettings) {
  // Each statement word must be a lexer keyword exactly when it is not a setting, and it must be
  // allowed in at least one place.
  for (const StatementWord& w : kStatementWords) {
    EXPECT_EQ(tonvel_lexer::is_keyword(w.word), !w.setting) << w.word;
    EXPECT_NE(w.places, 0) << w.word;
  }
}

TEST(Statements, Diagnostics) {
  const std::string pre = "composition \"t\" {\n";  // 18 bytes
  auto wrap = [&](const char* body) { return pre + body + "\n}"; };
  expect_diags(wrap("key Dm"), {{"P1002", "expected a tonic such as D or Bb, found 'Dm'", "Dm"}});
  expect_diags(wrap("signature 4"),
               {{"P1006", "a signature is written as two integers: signature 4/4", "signature 4"}});
  expect_diags(wrap("signature 4/x"),
               {{"P1006", "a signature is written as two integers: signature 4/4", "signature 4/"}});
  // With `4/4bars` the reported text stops at `4/`, the same as for `4/x`, so a denominator that
  // carries a unit counts as not an integer.
  expect_diags(wrap("signature 4/4bars"),
               {{"P1006", "a signature is written as two integers: signature 4/4", "signature 4/"}});
  // Byte 34 is just past `piano`, counting 18 for the prefix, 11 for `instrument ` and 5 for the
  // name; this is where the missing ':' belongs.
  expect_diags(wrap("instrument piano { }"),
               {{"P1002", "expected ':' and an instrument type after the track name", "@34"}});
  expect_diags(wrap("fn f() { }"), {{"P1009", "'fn' is only allowed at the top level of a file", "fn"}});
  expect_diags(wrap("out x"),
               {{"P1009", "'out' is only allowed inside an instrument definition", "out"}});
  expect_diags(wrap("import x"),
               {{"P1009", "'import' is only allowed at the top level of a file", "import"}});
  expect_diags(wrap("pattern p() { }"),
               {{"P1009", "'pattern' is only allowed at the top level of a file", "pattern"}});
  expect_diags(wrap("model synth"),
               {{"P1009", "'model' is only allowed inside an instrument definition", "model"}});
  expect_diags(wrap("then x"), {{"P1001", "'then' cannot start a statement", "then"}});
  // Only `output` takes the reserved word `master` as its value.
  expect_diags(wrap("gain master"),
               {{"P1005", "expected an expression, found the reserved word 'master'", "master"}});
  // `output master` is a complete setting, so a following `x` on the same line is a missing
  // separator and not a bad value.
  expect_diags(wrap("output master x"), {{"P1013", "expected a new line or ';' before 'x'", "x"}});
  expect_diags(wrap("4 bars"),
               {{"P1001", "expected a statement, found a number", "4"}});
  expect_diags(wrap("clip x"),
               {{"P1002", "expected the asset path as a string, found 'x'", "x"}});
  expect_diags(wrap("for x of y { }"), {{"P1002", "expected 'in', found 'of'", "of"}});
  expect_diags(wrap("tuplet 3 2 { }"), {{"P1002", "expected 'in', found a number", "2"}});
  // Byte 25 is just past `default` (18 + 7), where the missing word would go.
  expect_diags(wrap("default"), {{"P1002", "expected 'duration' or 'velocity'", "@25"}});
  expect_diags(wrap("bus C { }"),
               {{"P1011", "'C' is a note or pitch-class literal and cannot be used as a bus name", "C"}});
  expect_diags(wrap("audio in { }"),
               {{"P1010", "'in' is a reserved word and cannot be used as a track name", "in"}});
  // A stray ')' after a statement gives two diagnostics at the same place: first a missing
  // separator, then a failed statement start.
  expect_diags(wrap("play C4 )"),
               {{"P1013", "expected a new line or ';' before ')'", ")"},
                {"P1001", "expected a statement, found ')'", ")"}});
  // A statement with errors skips the rest of its line; the next line parses.
  expect_diags(wrap("play (1 2 3\nplay C4"),
               {{"P1003", "expected ')', found a number", "2"}});
  // A number where a statement should start also carries a suggestion showing how to write a note.
  const auto help = parser::parse(wrap("4 bars"), 0);
  EXPECT_EQ(help.diagnostics[0].suggestion, "to sound a note write: play D4 duration 1/4");
}

TEST(Statements, UnclosedBlocksReportOncePerPosition) {
  // Three blocks are left open and all run out at the same end of text, yet only one diagnostic is
  // made; its related span is the innermost `sequence` brace, and the fix adds a newline and a
  // brace at the end of the `play C4` line.
  const std::string src = "composition \"t\" {\n  repeat 2 {\n    sequence {\n      play C4\n";
  const auto p = parser::parse(src, 0);
  ASSERT_EQ(codes(p), "P1003");
  const auto& d = p.diagnostics[0];
  EXPECT_EQ(d.message, "this block is never closed");
  ASSERT_EQ(d.related.size(), 1u);
  EXPECT_EQ(d.related[0].message, "the block starts here");
  EXPECT_EQ(d.related[0].span.start, offset_of(src, "{\n      play"));
  EXPECT_EQ(d.fix->replacement, "\n}");
  EXPECT_EQ(d.fix->span.start, offset_of(src, "\n", offset_of(src, "play")));
}

TEST(IfChains, ElseIfNestsWithIdenticalSpans) {
  // An `else if` is stored as an else block holding a single if statement, and that block takes
  // exactly its statement's span, from `if b` to the end of the outer statement.
  const std::string src = in_comp("if a { } else if b { play C4 } else { rest 1 }");
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(codes(p), "");
  const auto& outer = ast::get<ast::IfStmt>(only_stmt(p).kind);
  ASSERT_TRUE(outer.otherwise != nullptr);
  ASSERT_EQ(outer.otherwise->stmts.size(), 1u);
  const auto& nested_stmt = outer.otherwise->stmts[0];
  EXPECT_EQ(nested_stmt.span, outer.otherwise->span);
  EXPECT_EQ(nested_stmt.span.start, offset_of(src, "if b"));
  EXPECT_EQ(nested_stmt.span.end, only_stmt(p).span.end);
  const auto& nested = ast::get<ast::IfStmt>(nested_stmt.kind);
  EXPECT_EQ(nested.otherwise->stmts.size(), 1u);
  // Braces written around a lone `if` make a plain else block.
  const auto q = parser::parse(in_comp("if a { } else { if b { } }"), 0);
  // When the source writes the braces itself, the else block's span includes them, so it differs
  // from the span of the if statement inside it.
  const auto& braced = ast::get<ast::IfStmt>(only_stmt(q).kind);
  EXPECT_NE(braced.otherwise->stmts[0].span, braced.otherwise->span);
}

}  // namespace
}  // namespace tonvel_parser::testing
