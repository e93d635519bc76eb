// The analysis driver: the table of top-level definitions, blocking after
// parse or load errors, the choice of composition, the unused-definition
// pass, sorting and deduplication, and when a program is kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyze_fixture.hpp"
#include "tonvel_testing/big_stack.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace tonvel_semantics {
namespace {

using testing::at;
using testing::load;
using testing::small_registry;
using tonvel_ir::diag::Diagnostic;
using tonvel_testing::diagnostic_lines;

Analysis analyze_entry(std::string entry, std::optional<std::string> title = std::nullopt,
             std::map<std::string, std::string, std::less<>> imports = {}, Limits limits = {}) {
  auto set = load(std::move(entry), std::move(imports));
  return tonvel_testing::on_big_stack([&] { return analyze(*set, *small_registry(), title, limits); });
}


TEST(CollectGlobals, ProjectReplacesStandardAndDuplicatesAreReported) {
  const std::string src = R"(fn quarter() { return 1 }
const quarter = 2
const note = 1
fn pi() { return 3 }
const len = 4
const major = 5
)";
  auto set = load(src);
  std::vector<Diagnostic> list;
  const resolve::Globals table = collect_globals(*set, list);

  // The project function took the place of the standard constant silently.
  const auto& q = table.at("quarter");
  EXPECT_EQ(q.kind, eval::Global::Kind::Function);
  EXPECT_EQ(q.file, 0u);
  EXPECT_FALSE(q.is_std);
  // Mode and chord words are not reserved.
  EXPECT_TRUE(table.contains("major"));
  EXPECT_FALSE(table.contains("note"));
  EXPECT_FALSE(table.contains("pi"));
  EXPECT_FALSE(table.contains("len"));
  // The standard modules' own definitions are there.
  EXPECT_TRUE(table.at("eighth").is_std);

  EXPECT_EQ(diagnostic_lines(list), (std::vector<std::string>{
                             "S2002 'quarter' is defined twice",
                             "S2002 'note' is a built-in name and cannot be redefined",
                             "S2002 'pi' is a built-in name and cannot be redefined",
                             "S2002 'len' is a built-in name and cannot be redefined",
                         }));
  EXPECT_EQ(list[0].span.start, at(src, "quarter", 1));
  ASSERT_EQ(list[0].related.size(), 1u);
  EXPECT_EQ(list[0].related[0].message, "first defined here");
  EXPECT_EQ(list[0].related[0].span.start, at(src, "quarter"));
  EXPECT_EQ(list[0].related[0].span.file, 0u);
}

TEST(CollectGlobals, TwoProjectModulesDefiningOneName) {
  auto set = load("import lib\nconst shared = 1\n", {{"lib", "const shared = 2\n"}});
  std::vector<Diagnostic> list;
  const resolve::Globals table = collect_globals(*set, list);
  ASSERT_EQ(diagnostic_lines(list), std::vector<std::string>{"S2002 'shared' is defined twice"});
  // The entry file's definition counts as the first.
  EXPECT_EQ(table.at("shared").file, 0u);
  EXPECT_EQ(list[0].span.file, 4u);
}

TEST(Analyze, SyntaxErrorBlocksNameChecksAndEvaluation) {
  const std::string src = R"(const twice = 1
const twice = 2
const bad = nowhere + 1
const broken = (1 +
composition "c" { tempo 90bpm }
)";
  const Analysis a = analyze_entry(src);
  EXPECT_FALSE(a.program.has_value());
  EXPECT_TRUE(a.has_composition);
  EXPECT_EQ(a.steps, 0u);
  bool saw_parse = false;
  for (const auto& d : a.diagnostics) {
    EXPECT_TRUE(d.code[0] == 'P' || d.code[0] == 'L' || d.code == "S2002") << d.code << d.message;
    saw_parse = saw_parse || d.code[0] == 'P';
  }
  EXPECT_TRUE(saw_parse);
  EXPECT_EQ(std::count_if(a.diagnostics.begin(), a.diagnostics.end(),
                          [](const Diagnostic& d) { return d.code == "S2002"; }),
            1);
  // The index is still there.
  EXPECT_TRUE(a.index.definition_at(0, at(src, "bad")).has_value());
}

TEST(Analyze, LoadingErrorBlocksEvaluation) {
  const Analysis a = analyze_entry("import missing.module\nconst bad = nowhere\ncomposition \"c\" { }\n");
  EXPECT_FALSE(a.program.has_value());
  ASSERT_FALSE(a.diagnostics.empty());
  for (const auto& d : a.diagnostics) EXPECT_EQ(d.code[0], 'I') << d.code << " " << d.message;
}

TEST(Analyze, WarningsAloneKeepTheProgram) {
  const Analysis a = analyze_entry("composition \"Quiet\" {\n    tempo 90bpm\n}\n");
  ASSERT_TRUE(a.program.has_value()) << ::testing::PrintToString(diagnostic_lines(a.diagnostics));
  EXPECT_EQ(a.program->title, "Quiet");
  EXPECT_TRUE(a.has_composition);
  EXPECT_GT(a.steps, 0u);
  ASSERT_EQ(diagnostic_lines(a.diagnostics),
            std::vector<std::string>{"M4014 this composition has no track, so it is silent"});
  EXPECT_EQ(a.diagnostics[0].severity, tonvel_ir::diag::Severity::Warning);
}

TEST(Analyze, ChoosesTheCompositionByTitle) {
  const std::string src = "composition \"First\" { }\ncomposition \"Second\" { }\n";
  const Analysis first = analyze_entry(src);
  ASSERT_TRUE(first.program.has_value());
  EXPECT_EQ(first.program->title, "First");
  const Analysis second = analyze_entry(src, "Second");
  ASSERT_TRUE(second.program.has_value());
  EXPECT_EQ(second.program->title, "Second");
  // Titles match byte for byte.
  const Analysis none = analyze_entry(src, "second");
  EXPECT_FALSE(none.program.has_value());
  ASSERT_EQ(none.diagnostics.size(), 1u);
  const Diagnostic& d = none.diagnostics[0];
  EXPECT_EQ(d.code, "S2010");
  EXPECT_EQ(d.message, "no composition is titled \"second\"");
  EXPECT_EQ(d.suggestion, "compositions in this file: \"First\", \"Second\"");
  EXPECT_EQ(d.span, (tonvel_ir::diag::Span{0, 0, 0}));
}

TEST(Analyze, ImportedCompositionsAreNeverChosen) {
  const Analysis a = analyze_entry("import lib\nconst x = 1\n", "Lib",
                         {{"lib", "composition \"Lib\" { }\n"}});
  EXPECT_FALSE(a.program.has_value());
  EXPECT_FALSE(a.has_composition);
  ASSERT_EQ(a.diagnostics.size(), 1u);
  EXPECT_EQ(a.diagnostics[0].suggestion, "compositions in this file: none");

  const Analysis untitled = analyze_entry("import lib\n", std::nullopt, {{"lib", "composition \"Lib\" { }\n"}});
  EXPECT_FALSE(untitled.program.has_value());
  EXPECT_TRUE(untitled.diagnostics.empty()) << ::testing::PrintToString(diagnostic_lines(untitled.diagnostics));
}

TEST(Analyze, UnusedDefinitionsAreStillChecked) {
  // No composition: nothing is run, but the constants and instruments are
  // evaluated and their errors reported, in source order after sorting.
  const std::string src = "const fine = 1\nconst bad = 1 + \"text\"\ninstrument Odd: nosuch { }\n";
  const Analysis a = analyze_entry(src);
  EXPECT_FALSE(a.program.has_value());
  EXPECT_FALSE(a.has_composition);
  std::vector<std::string> got;
  for (const auto& d : a.diagnostics) got.push_back(d.code);
  ASSERT_FALSE(got.empty());
  // The unknown base is S2001 from resolution; evaluation may report its own
  // problem with the instrument, but never a second S2001 at the same span.
  EXPECT_EQ(a.diagnostics.front().span.start, at(src, "1 + ") );
  EXPECT_EQ(std::count(got.begin(), got.end(), "S2001"), 1);
}

TEST(Analyze, DiagnosticsAreSortedAndOnePerCodeAndSpan) {
  // `nope` is unknown to resolution (S2001) and again to evaluation, at the
  // same span: it stays once, in the form that came first.
  const std::string src = R"(composition "c" {
    tempo 90bpm
    let b = alsonot
    let a = nope
}
)";
  const Analysis a = analyze_entry(src);
  EXPECT_FALSE(a.program.has_value());
  for (size_t i = 1; i < a.diagnostics.size(); ++i) {
    const auto& x = a.diagnostics[i - 1].span;
    const auto& y = a.diagnostics[i].span;
    EXPECT_LE(std::tie(x.file, x.start, x.end), std::tie(y.file, y.start, y.end));
  }
  std::vector<std::string> s2001;
  for (const auto& d : a.diagnostics) {
    if (d.code == "S2001") s2001.push_back(d.message);
  }
  EXPECT_EQ(s2001, (std::vector<std::string>{"unknown name 'alsonot'", "unknown name 'nope'"}));
}

// max_diagnostics holds for name resolution too, and for resolution and
// evaluation together: the entry past the limit becomes Q6008 at its span
// and the analysis stops.
TEST(Analyze, DiagnosticLimitHoldsForNamesAndEvaluationTogether) {
  Limits limits;
  limits.max_diagnostics = 3;
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> codes;
    const char* q6008_at;
  };
  const Case cases[] = {
      {"names alone", "const a = n1\nconst b = n2\nconst c = n3\nconst d = n4\nconst e = n5\n",
       {"S2001", "S2001", "S2001", "Q6008"}, "n4"},
      // Two from resolution leave room for one from evaluation.
      {"names then values", "const a = n1\nconst b = n2\nconst c = 1 + \"x\"\nconst d = 2 + \"y\"\n",
       {"S2001", "S2001", "T3001", "Q6008"}, "2 + "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyze_entry(c.source, std::nullopt, {}, limits);
    std::vector<std::string> codes;
    for (const Diagnostic& d : a.diagnostics) codes.push_back(d.code);
    EXPECT_EQ(codes, c.codes) << ::testing::PrintToString(diagnostic_lines(a.diagnostics));
    ASSERT_EQ(a.diagnostics.size(), c.codes.size());
    EXPECT_EQ(a.diagnostics.back().message, "more than 3 diagnostics; analysis stopped");
    EXPECT_EQ(a.diagnostics.back().span.start, at(c.source, c.q6008_at));
  }
  // Stopped during resolution: nothing is evaluated.
  EXPECT_EQ(analyze_entry(cases[0].source, std::nullopt, {}, limits).steps, 0u);
}

TEST(IndexSymbols, IndexesWithoutEvaluating) {
  const std::string src = "const a = missing\nconst a = 2\ncomposition \"c\" { let x = a }\n";
  auto set = load(src);
  const resolve::SymbolIndex index = index_symbols(*set, *small_registry());
  const auto def = index.definition_at(0, at(src, "a }"));
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(index.defs[*def].detail, "const a = missing");
}

}  // namespace
}  // namespace tonvel_semantics
