// The file level: version line, top-level items, declarations, parameter
// lists, instrument definitions and graphs.

#include <gtest/gtest.h>

#include "diag_table.hpp"
#include "test_support.hpp"
#include "tree_text.hpp"
#include "tonvel_parser/edit_distance.hpp"
#include <fmt/format.h>
#include <cstring>

namespace tonvel_parser::testing {
namespace {

// Each case gives a source and the major and minor it must read. A bare major reads minor 0, a
// comment may come before the version line, and `0.10` reads minor ten rather than one. The major
// may reach 4294967295, the largest uint32_t.
TEST(Version, AcceptedForms) {
  struct Case {
    const char* src;
    uint32_t major, minor;
  };
  for (const Case& c : {Case{"tonvel 0.1", 0, 1}, Case{"tonvel 2", 2, 0},
                        Case{"// lead\ntonvel 0.10", 0, 10}, Case{"tonvel 4294967295.7", 4294967295u, 7}}) {
    const auto p = parser::parse(c.src, 0);
    ASSERT_TRUE(p.file.version.has_value()) << c.src;
    EXPECT_EQ(p.file.version->major, c.major) << c.src;
    EXPECT_EQ(p.file.version->minor, c.minor) << c.src;
    EXPECT_EQ(codes(p), "") << c.src;
  }
  // A file without a version line is not an error: the version stays empty and no diagnostic is
  // raised.
  const auto none = parser::parse("let x = 1", 0);
  EXPECT_FALSE(none.file.version.has_value());
  EXPECT_EQ(codes(none), "");
}

// Each source fails with the same P1008 message and suggestion, and no version is stored. The
// sources are an underscore, a unit suffix, a word, nothing after the keyword, and 4294967296, one
// past the largest uint32_t.
TEST(Version, RejectedForms) {
  for (const char* src : {"tonvel 0_1", "tonvel 0.1Hz", "tonvel x", "tonvel", "tonvel 4294967296"}) {
    const auto p = parser::parse(src, 0);
    EXPECT_FALSE(p.file.version.has_value()) << src;
    ASSERT_FALSE(p.diagnostics.empty()) << src;
    EXPECT_EQ(p.diagnostics[0].code, "P1008") << src;
    EXPECT_EQ(p.diagnostics[0].message, "expected a language version after 'tonvel'");
    EXPECT_EQ(p.diagnostics[0].suggestion, "write: tonvel 0.1");
  }
  // A third component is not part of the version: `tonvel 0.1` is read, and the leftover `.` is
  // reported as something that cannot start an item.
  expect_diags("tonvel 0.1.2", {{"P1001", "expected a top-level item, found '.'", "."}});
}

TEST(TopLevel, RecoveryAndStrayBraces) {
  // `;` between items and a stray `}` after a broken item are absorbed.
  expect_diags("let a = 1; let b = 2\nlet c = (\n}\nlet d = 4",
               {{"P1005", "expected an expression, found '}'", "@30"},
                {"P1003", "expected ')', found '}'", "}"}});
  // A stray `}` after a good item is reported.
  expect_diags("let a = 1\n}", {{"P1001", "expected a top-level item, found '}'", "}"}});
  // `let a` and `let b` share a line through the `;`, and the broken `let c` is still kept beside
  // `let d`, so four items come out.
  const auto p = parser::parse("let a = 1; let b = 2\nlet c = (\n}\nlet d = 4", 0);
  EXPECT_EQ(p.file.items.size(), 4u);
}

// Each source is the word followed by ` x`, so the word is always the first token. Near misses get
// a suggestion and a fix. That includes `Fn`, which differs only in case. Words far from every
// item keyword, such as `xyz` and `x`, fall back to the general help text.
TEST(TopLevel, ItemWordSuggestions) {
  struct Case {
    const char* word;
    const char* suggestion;  // nullptr: the general help
  };
  const Case cases[] = {{"improt", "import"}, {"Fn", "fn"},       {"compositon", "composition"},
                        {"xyz", nullptr},     {"lett", "let"},    {"instrumnt", "instrument"},
                        {"x", nullptr},       {"cnst", "const"},  {"patern", "pattern"}};
  for (const auto& c : cases) {
    const std::string src = std::string(c.word) + " x";
    const auto p = parser::parse(src, 0);
    ASSERT_EQ(p.diagnostics.size(), 1u) << src;
    const auto& d = p.diagnostics[0];
    EXPECT_EQ(d.code, "P1001");
    EXPECT_EQ(d.message, fmt::format("expected a top-level item, found '{}'", c.word));
    if (c.suggestion) {
      EXPECT_EQ(d.suggestion, fmt::format("did you mean '{}'?", c.suggestion)) << src;
      ASSERT_TRUE(d.fix.has_value()) << src;
      EXPECT_EQ(d.fix->title, fmt::format("write '{}'", c.suggestion));
      EXPECT_EQ(d.fix->replacement, c.suggestion);
      // The span's first field matches the 0 passed to parse. The fix covers the word from offset
      // 0, so for `improt` it runs from 0 to 6.
      EXPECT_EQ(d.fix->span, (ast::Span{0, 0, static_cast<uint32_t>(strlen(c.word))}));
    } else {
      EXPECT_EQ(d.suggestion,
                "top-level items are import, const, let, fn, pattern, instrument and "
                "composition; music statements go inside a composition")
          << src;
      EXPECT_FALSE(d.fix.has_value());
    }
  }
  // `play` is a statement word, so at file level it is refused like any unknown word.
  expect_diags("play C4", {{"P1001", "expected a top-level item, found 'play'", "play"}});
}

TEST(Import, PathsAndMissingParts) {
  const auto p = parser::parse("import std.music\nimport a.\nb", 0);
  ASSERT_EQ(p.file.items.size(), 2u);
  EXPECT_EQ(ast::get<ast::Import>(p.file.items[0]).dotted(), "std.music");
  // The span ends after `music` at 16, before the line break, so the break is not part of the
  // import.
  EXPECT_EQ(ast::get<ast::Import>(p.file.items[0]).span, (ast::Span{0, 0, 16}));
  // The line break after `a.` ends the path, so the import keeps just `a`. The `b` on the next
  // line is then reported twice: once as a missing module name and once as a bad top-level item.
  EXPECT_EQ(ast::get<ast::Import>(p.file.items[1]).dotted(), "a");
  expect_diags("import std.effects.x", {});
  expect_diags("import a.\nb", {{"P1002", "expected a module name, found 'b'", "b"},
                                {"P1001", "expected a top-level item, found 'b'", "b"}});
  // A number where a module name belongs produces the same pair of errors, with "a number" in
  // place of the token text.
  expect_diags("import 5", {{"P1002", "expected a module name, found a number", "5"},
                            {"P1001", "expected a top-level item, found a number", "5"}});
}

TEST(LetDecl, Forms) {
  const auto p = parser::parse("const x = 1\nlet y: List<Pitch, Number> = [C4]", 0);
  ASSERT_EQ(p.file.items.size(), 2u);
  // `const` and `let` produce the same LetDecl; only is_const tells them apart.
  EXPECT_TRUE(ast::get<ast::LetDecl>(p.file.items[0]).is_const);
  const auto& y = ast::get<ast::LetDecl>(p.file.items[1]);
  EXPECT_FALSE(y.is_const);
  ASSERT_TRUE(y.ty != nullptr);
  EXPECT_EQ(y.ty->name.name, "List");
  ASSERT_EQ(y.ty->args.size(), 2u);
  EXPECT_EQ(y.ty->args[1].name.name, "Number");
  // `const x = 1\n` is 12 characters, so the second declaration's span starts at its `let`.
  EXPECT_EQ(y.span.start, 12u);
  expect_diags("let x 1\nlet z = 2", {{"P1002", "expected '=', found a number", "1"}});
  // With `=` missing, the two lines yield one item, not two, and only the single diagnostic above.
  EXPECT_EQ(parser::parse("let x 1\nlet z = 2", 0).file.items.size(), 1u);
  // Note and pitch-class spellings such as `C` and `C#4` are refused as names with P1011, a code
  // separate from reserved words (P1010).
  expect_diags("let C = 1",
               {{"P1011", "'C' is a note or pitch-class literal and cannot be used as a variable name", "C"}});
  expect_diags("let C#4 = 1",
               {{"P1011", "'C#4' is a note or pitch-class literal and cannot be used as a variable name", "C#4"}});
  expect_diags("let for = 1",
               {{"P1010", "'for' is a reserved word and cannot be used as a variable name", "for"}});
}

TEST(FnAndPattern, ParametersAndBodies) {
  const auto p = parser::parse(
      "fn f(a, b: Number = 2) -> Number {\n  return a * b\n}\npattern riff { }\n"
      "pattern arp(notes: List<Pitch>, step: Duration = 1/8) { }",
      0);
  EXPECT_EQ(codes(p), "");
  ASSERT_EQ(p.file.items.size(), 3u);
  const auto& f = ast::get<ast::FnItem>(p.file.items[0]);
  ASSERT_EQ(f.params.size(), 2u);
  // `a` is written bare, so it has neither a type nor a default value.
  EXPECT_FALSE(f.params[0].ty != nullptr);
  EXPECT_FALSE(f.params[0].default_value != nullptr);
  EXPECT_EQ(f.params[1].ty->name.name, "Number");
  EXPECT_EQ(tree_text(*f.params[1].default_value), "2");
  EXPECT_EQ(f.ret->name.name, "Number");
  EXPECT_EQ(f.body.stmts.size(), 1u);
  // A pattern may omit its parameter list entirely, which gives an empty params.
  EXPECT_TRUE(ast::get<ast::PatternItem>(p.file.items[1]).params.empty());
  // Pattern parameters take the same forms as fn ones: a generic type here and a `1/8` default
  // there.
  EXPECT_EQ(ast::get<ast::PatternItem>(p.file.items[2]).params.size(), 2u);

  expect_diags("fn (x) { }", {{"P1002", "expected a function name, found '('", "("}});
  expect_diags("fn f(x, in) { }",
               {{"P1010", "'in' is a reserved word and cannot be used as a parameter name", "in"}});
  // Unlike a pattern, a fn must have `(`, so `fn f { }` is an error.
  expect_diags("fn f { }", {{"P1002", "expected '(', found '{'", "{"}});
}

// Without a title, the composition keeps an empty title whose span is empty at 12, the offset of
// `{`. Its body is still parsed.
TEST(Composition, MissingTitleKeepsTheBody) {
  const auto p = parser::parse("composition {\n  tempo 90bpm\n}", 0);
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].message, "expected the composition title as a string, found '{'");
  EXPECT_EQ(p.diagnostics[0].suggestion, "write: composition \"Title\" { … }");
  const auto& c = ast::get<ast::CompositionItem>(p.file.items[0]);
  EXPECT_EQ(c.title.value, "");
  EXPECT_EQ(c.title.span, (ast::Span{0, 12, 12}));
  EXPECT_EQ(c.body.stmts.size(), 1u);
}

TEST(Instrument, MembersInAnyOrder) {
  const std::string src =
      "instrument Lead: Base {\n"
      "  model synth; preset warm\n"
      "  filter.cutoff 1200Hz\n"
      "  gain -3dB\n"
      "  osc2 saw(detune: 0.1)\n"
      "  graph {\n"
      "    node osc = saw(freq: note.freq)\n"
      "    out osc * 0.5\n"
      "    node env = adsr()\n"
      "  }\n"
      "  model piano\n"
      "}\n";
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(codes(p), "");
  const auto& ins = ast::get<ast::InstrumentItem>(p.file.items[0]);
  EXPECT_EQ(ins.base->name, "Base");
  // There are seven members. `;` splits `model` from `preset`, and the second `model` becomes a
  // member of its own instead of replacing the first or raising an error.
  ASSERT_EQ(ins.members.size(), 7u);
  EXPECT_EQ(ast::get<ast::ModelMember>(ins.members[0].kind).name.name, "synth");
  EXPECT_EQ(ast::get<ast::PresetMember>(ins.members[1].kind).name.name, "warm");
  const auto& cutoff = ast::get<ast::ParamMember>(ins.members[2].kind);
  EXPECT_EQ(cutoff.name.name, "filter.cutoff");
  // The dotted name is joined into one name whose span runs from `filter` up to the space before
  // `1200`.
  EXPECT_EQ(cutoff.name.span, (ast::Span{0, offset_of(src, "filter"), offset_of(src, " 1200")}));
  // `-3dB` is a negation of `3dB`, not a negative literal.
  EXPECT_EQ(tree_text(ast::get<ast::ParamMember>(ins.members[3].kind).value), "neg(3dB)");
  // A name followed by a call, here `osc2 saw(...)`, is read as a slot.
  const auto& slot = ast::get<ast::SlotMember>(ins.members[4].kind);
  EXPECT_EQ(slot.slot.name, "osc2");
  EXPECT_EQ(slot.kind.name, "saw");
  EXPECT_EQ(slot.args.size(), 1u);
  const auto& g = ast::get<ast::GraphMember>(ins.members[5].kind);
  // The `out` line sits between the two `node` lines but is stored apart from them, so nodes holds
  // just two entries.
  EXPECT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(tree_text(*g.out), "mul(osc, 0.5f)");
  EXPECT_EQ(g.span, ins.members[5].span);
  // The graph's span ends one past its closing brace, before the next member's line break.
  EXPECT_EQ(g.span.end, offset_of(src, "}\n  model piano") + 1);
}

TEST(Instrument, MemberDiagnostics) {
  // A parameter name on its own line, with no value after it, gets P1005.
  expect_diags("instrument Inst {\n  cutoff\n}", {{"P1005", "parameter 'cutoff' needs a value", "cutoff"}});
  expect_diags("instrument Inst {\n  5 x\n  gain 1\n}",
               {{"P1001",
                 "expected an instrument member (model, preset, a parameter, a slot or graph), "
                 "found a number",
                 "5"}});
  // The expected name is placed at 25, where the line ends right after `model`.
  expect_diags("instrument Inst {\n  model\n}", {{"P1002", "expected an engine model name", "@25"}});
  expect_diags("instrument Inst {\n  preset 4\n}",
               {{"P1002", "expected a preset name, found a number", "4"}});
  // One graph with two `out` lines draws P1012. A bare `osc` inside the graph is a separate P1001
  // error.
  expect_diags("instrument Inst {\n  graph {\n    out 1\n    out 2\n    osc\n  }\n}",
               {{"P1012", "a graph has exactly one 'out'", "out"},
                {"P1001", "expected 'node' or 'out' inside graph, found 'osc'", "osc"}});
  expect_diags("instrument Inst {\n  graph {\n    node = 1\n  }\n}",
               {{"P1002", "expected a node name, found '='", "="}});
  // A missing `{` is reported at 15, the end of the source.
  expect_diags("instrument Inst", {{"P1002", "expected '{', found end of file", "@15"}});
  // An unclosed instrument is reported at 27, the end of the source, not at its `{`.
  expect_diags("instrument Inst {\n  gain 1\n",
               {{"P1003", "this block is never closed", "@27"}});
  // The second `out` replaces the first.
  const auto p = parser::parse("instrument Inst {\n  graph {\n    out 1\n    out 2\n  }\n}", 0);
  const auto& ins = ast::get<ast::InstrumentItem>(p.file.items[0]);
  EXPECT_EQ(tree_text(*ast::get<ast::GraphMember>(ins.members[0].kind).out), "2");
}

// Case does not count between ASCII letters. `é` is one character both from `e` and from `É`, and
// `ab`/`ba` costs two because a swap is not a single edit. Stray bytes such as `\xff` count one
// each.
TEST(EditDistance, Table) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t d;
  };
  for (const Case& c : {Case{"Compositon", "composition", 1}, Case{"", "fn", 2},
                        Case{"kitten", "sitting", 3}, Case{"STACCATO", "staccato", 0},
                        Case{"é", "É", 1}, Case{"é", "e", 1}, Case{"ab", "ba", 2},
                        Case{"\xff", "\xfe", 1}, Case{"abc", "", 3}}) {
    EXPECT_EQ(parser::edit_distance(c.a, c.b), c.d) << c.a << " / " << c.b;
    // Each pair is also checked reversed, so the distance must be symmetric.
    EXPECT_EQ(parser::edit_distance(c.b, c.a), c.d) << c.b << " / " << c.a;
  }
}

// The bounded distance agrees with the full one up to its limit and gives
// nothing past it: for every pair of texts of up to six letters a and b,
// and where the band cuts through a long text.
TEST(EditDistance, WithinALimit) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // The loop builds every text over `a` and `b` breadth-first and stops extending at length 6: 1 +
  // 2 + … + 64 = 127 texts, giving 16129 pairs.
  std::vector<std::string> short_texts{""};
  for (size_t i = 0; i < short_texts.size() && short_texts[i].size() < 6; ++i) {
    short_texts.push_back(short_texts[i] + "a");
    short_texts.push_back(short_texts[i] + "b");
  }
  for (const std::string& a : short_texts) {
    for (const std::string& b : short_texts) pairs.emplace_back(a, b);
  }
  const std::string long_a(100, 'a');
  // `long_b` swaps `xyz` in at offsets 50 to 52, so the distance is 3 and the bands meet in the
  // middle of a long text.
  const std::string long_b = long_a.substr(0, 50) + "xyz" + long_a.substr(53);
  pairs.insert(pairs.end(), {{"Compositon", "composition"}, {"kitten", "sitting"}, {"é", "É"}, {"\xff", "\xfe"},
                             {long_a, long_b}, {long_a, long_a + "bb"}, {"value_0000123", "missing_0000123"}});
  for (const auto& [a, b] : pairs) {
    const uint32_t full = parser::edit_distance(a, b);
    for (uint32_t limit = 0; limit <= 4; ++limit) {
      // Limits 0 to 4 are tried. For `kitten`/`sitting` (full 3), limits 0 to 2 expect nothing and
      // limits 3 and 4 expect 3.
      const std::optional<uint32_t> expected = full <= limit ? std::optional(full) : std::nullopt;
      EXPECT_EQ(parser::edit_distance_within(parser::folded_chars(a), parser::folded_chars(b), limit), expected)
          << a << " / " << b << " within " << limit;
      EXPECT_EQ(parser::edit_distance_within(parser::folded_chars(b), parser::folded_chars(a), limit), expected)
          << b << " / " << a << " within " << limit;
    }
  }
}

}  // namespace
}  // namespace tonvel_parser::testing
