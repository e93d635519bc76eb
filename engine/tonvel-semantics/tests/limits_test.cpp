// The limits that bound a composition's work: steps, call depth, nesting and
// list length. The deep cases run on a large stack, as the compiler's worker
// thread does.

#include <gtest/gtest.h>

#include "tonvel_testing/big_stack.hpp"
#include "eval_fixture.hpp"
#include "eval/split_mix.hpp"

namespace tonvel_semantics::testing {
namespace {

const char* kRecursive =
    "fn down(n) {\n    if n == 0 {\n        return 0\n    }\n    return down(n - 1)\n}\n";

TEST(Limits, DefaultsAreThoseEveryFrontEndPasses) {
  Limits l;
  EXPECT_EQ(l.max_notes, 1000000u);
  EXPECT_EQ(l.max_steps, 10000000u);
  EXPECT_EQ(l.max_list_len, 100000u);
  EXPECT_EQ(l.max_graph_nodes, 4096u);
  EXPECT_EQ(l.max_diagnostics, 200u);
  EXPECT_EQ(l.max_call_depth, 64u);
  EXPECT_EQ(l.max_import_depth, 16u);
  EXPECT_EQ(l.max_tracks, 256u);
  EXPECT_EQ(l.max_text_len, 4194304u);
}

TEST(Limits, RecursionSixtyFiveCallsDeepStopsTheAnalysis) {
  tonvel_testing::on_big_stack([] {
    // 64 nested calls are allowed (down(63) calls down down to down(0)).
    EXPECT_EQ(evaluate("down(63)", kRecursive).text(), "0");
    auto out = evaluate("down(64)", kRecursive);
    EXPECT_EQ(out.text(), "Q6003 calls are nested deeper than 64 levels (unbounded recursion?)");
    EXPECT_EQ(out.diagnostics.size(), 1u);
  });
}

TEST(Limits, CallDepthIsRestoredAfterEveryCall) {
  Session s(std::string(kRecursive) + "const a = down(10)\nconst b = down(\"x\" + 1)\n");
  EXPECT_TRUE(s.constant("a"));
  EXPECT_FALSE(s.constant("b"));
  EXPECT_EQ(eval::TestSeam::call_depth(s.a()), 0u);
  EXPECT_EQ(eval::TestSeam::nesting(s.a()), 0u);
  EXPECT_EQ(eval::TestSeam::scopes(s.a()).size(), 1u);
}

TEST(Limits, NestingOfBlocksCallsAndExpressionsStopsAt4096) {
  tonvel_testing::on_big_stack([] {
    Limits limits;
    limits.max_call_depth = 1000000;
    auto out = evaluate("down(100000)", kRecursive, limits);
    EXPECT_EQ(out.text(),
              "Q6003 blocks, calls and expressions are nested deeper than 4096 levels");
    EXPECT_EQ(out.diagnostics.size(), 1u);
  });
}

// Recursion reaches the nesting limit at the same place and after the same
// number of steps whether the bodies on the way declare names or not.
TEST(Limits, NestingStopsAtTheSamePlaceWithAndWithoutDeclarations) {
  const char* kDeclaring =
      "fn down(n) {\n    let m = n\n    if m == 0 {\n        let z = 0\n        return z\n"
      "    }\n    return down(m - 1)\n}\n";
  struct Case {
    const char* fns;
    uint32_t start;
    uint32_t end;
    uint64_t steps;
  };
  tonvel_testing::on_big_stack([&] {
    for (const Case& c : {Case{kRecursive, 68, 69, 6142}, Case{kDeclaring, 100, 101, 8189}}) {
      Limits limits;
      limits.max_call_depth = 1000000;
      Session s(std::string(c.fns) + "const probe = down(100000)\n", limits);
      EXPECT_FALSE(s.constant("probe"));
      ASSERT_EQ(s.diagnostics().size(), 1u) << c.fns;
      const auto& d = s.diagnostics()[0];
      EXPECT_EQ(d.code, "Q6003");
      EXPECT_EQ(d.span.start, c.start) << c.fns;
      EXPECT_EQ(d.span.end, c.end) << c.fns;
      EXPECT_EQ(s.a().steps(), c.steps) << c.fns;
    }
  });
}

// Arguments given by position and the same arguments given by name are
// bound in different ways (the positional way cannot fail, so it skips
// building a scope first); every outcome must be the same: the value, or the
// diagnostic with its code, message and the text its span covers (apart from
// the "x: " of the named form), and the steps taken. The evaluator's call
// depth, nesting and scopes are back where they started afterwards.
TEST(Limits, CallsByPositionAndByNameStopAtTheSamePlaceAndStep) {
  const std::string fns =
      "fn inc(x) {\n    return x + 1\n}\n"
      "fn add(x, y) {\n    let s = x + y\n    return s\n}\n"
      "fn down(x) {\n    if x == 0 {\n        return 0\n    }\n    return down(@x - 1)\n}\n"
      "fn spin(n) {\n    let i = 0\n    repeat n {\n        i = inc(@i)\n    }\n    return i\n}\n";
  struct Case {
    const char* call;  // "@" marks where the named form says "x: "
    uint64_t max_steps;  // 0: the default
    const char* outcome;
    uint64_t steps;
  };
  const Case cases[] = {
      {"add(inc(@1), inc(@inc(@2)))", 0, "6", 9},
      {"down(@3)", 0, "0", 12},
      // The argument fails, or the body on the argument's value, or a call
      // in an argument, or the second argument.
      {"inc(@1 / 0)", 0, "T3007 division by zero at '0'; ", 1},
      {"inc(@\"a\")", 0, "T3001 cannot apply '+' to String and Number at 'x + 1'; ", 2},
      {"inc(@inc(@\"a\"))", 0, "T3001 cannot apply '+' to String and Number at 'x + 1'; ", 3},
      {"add(@1, 2 / 0)", 0, "T3007 division by zero at '0'; ", 1},
      {"inc(@nope)", 0, "S2001 unknown name 'nope' at 'nope'; ", 1},
      {"down(@64)", 0,
       "Q6003 calls are nested deeper than 64 levels (unbounded recursion?) at 'down(x - 1)'; ", 193},
      // The step limit in a loop of calls, and among nested arguments.
      {"spin(1000)", 1000,
       "Q6002 the composition needs more than 1000 evaluation steps at 'i = inc(i)'; ", 1001},
      {"inc(@inc(@inc(@inc(@1))))", 3,
       "Q6002 the composition needs more than 3 evaluation steps at 'inc(1)'; ", 4},
  };
  struct Seen {
    std::string outcome;
    uint64_t steps;
  };
  auto run = [&](bool named, const Case& c) {
    std::string text;
    for (const char* p = c.call; *p != 0; ++p) {
      if (*p == '@') {
        text += named ? "x: " : "";
      } else {
        text += *p;
      }
    }
    std::string functions;
    for (char ch : fns) {
      if (ch == '@') {
        functions += named ? "x: " : "";
      } else {
        functions += ch;
      }
    }
    // add's first parameter is x, its second y: give y by name too.
    if (named) {
      for (size_t at = text.find("add(x: "); at != std::string::npos; at = text.find("add(x: ", at + 1)) {
        const size_t comma = text.find(", ", at);
        if (comma != std::string::npos) text.insert(comma + 2, "y: ");
      }
    }
    const std::string source = functions + "const probe = " + text + "\n";
    Limits limits;
    if (c.max_steps != 0) limits.max_steps = c.max_steps;
    Session s(source, limits);
    Seen seen;
    if (auto v = s.constant("probe")) seen.outcome = v->display();
    for (const auto& d : s.diagnostics()) {
      std::string covered = source.substr(d.span.start, d.span.end - d.span.start);
      for (size_t at; (at = covered.find("x: ")) != std::string::npos;) covered.erase(at, 3);
      for (size_t at; (at = covered.find("y: ")) != std::string::npos;) covered.erase(at, 3);
      seen.outcome += d.code + " " + d.message + " at '" + covered + "'; ";
    }
    seen.steps = s.a().steps();
    EXPECT_EQ(eval::TestSeam::call_depth(s.a()), 0u) << text;
    EXPECT_EQ(eval::TestSeam::nesting(s.a()), 0u) << text;
    EXPECT_EQ(eval::TestSeam::scopes(s.a()).size(), 1u) << text;
    return seen;
  };
  tonvel_testing::on_big_stack([&] {
    for (const Case& c : cases) {
      const Seen positional = run(false, c);
      const Seen named = run(true, c);
      EXPECT_EQ(positional.outcome, c.outcome) << c.call;
      EXPECT_EQ(positional.steps, c.steps) << c.call;
      EXPECT_EQ(positional.outcome, named.outcome) << c.call;
      EXPECT_EQ(positional.steps, named.steps) << c.call;
    }
  });
}

TEST(Limits, StepLimitStopsAnEndlessLoop) {
  Limits limits;
  limits.max_steps = 1000;
  const char* spin =
      "fn spin() {\n    let i = 0\n    repeat 1000000 {\n        i = i + 1\n    }\n    return "
      "i\n}\n";
  Session s(std::string(spin) + "const probe = spin()\nconst later = 1 + 1\n", limits);
  EXPECT_FALSE(s.constant("probe"));
  ASSERT_EQ(s.diagnostics().size(), 1u);
  EXPECT_EQ(s.diagnostics()[0].code, "Q6002");
  EXPECT_EQ(s.diagnostics()[0].message, "the composition needs more than 1000 evaluation steps");
  EXPECT_EQ(s.a().steps(), 1001u);
  // Calls give Stop at once after the analysis stopped.
  namespace ast = tonvel_parser::ast;
  const auto& let = ast::get<ast::LetDecl>(s.set->files[0].parsed->file.items[1]);
  EXPECT_FALSE(s.a().call(ast::get<ast::CallExpr>(let.value.kind), {}));
  EXPECT_EQ(s.a().steps(), 1001u);
}

TEST(Limits, StepsCountCallsStatementsAndLoopTurns) {
  const char* f =
      "fn f() {\n    let n = 0\n    for i in [1, 2] {\n        n = n + i\n    }\n"
      "    repeat 2 {\n        n = n + 1\n    }\n    return n\n}\n";
  Session s(std::string(f) + "const probe = f()\n");
  EXPECT_EQ(s.constant("probe")->display(), "5");
  // 1 call + 4 statements + 2 for turns with 1 statement each + 2 repeat turns with 1 each.
  EXPECT_EQ(s.a().steps(), 1u + 4u + 2u * 2u + 2u * 2u);
}

// Each way a text value is made is checked before the text exists: joining
// two texts, a sum of texts, and str() of any value, which stops writing
// as soon as the text passes the limit.
TEST(Limits, TextsAreLimitedWhereverTheyAreMade) {
  Limits small;
  small.max_text_len = 10;
  struct Case {
    const char* expr;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"\"abcde\" + \"abcde\"", "abcdeabcde"},
      {"\"abcde\" + \"abcdef\"", "Q6009 texts are limited to 10 bytes"},
      {"str([1, 2, 3])", "[1, 2, 3]"},
      {"str([1, 2, 3, 4])", "Q6009 texts are limited to 10 bytes"},
      {"str(\"abcdefghijk\")", "Q6009 texts are limited to 10 bytes"},
      {"sum([\"abc\", \"def\", \"ghij\"])", "abcdefghij"},
      {"sum([\"abc\", \"def\", \"ghijk\"])", "Q6009 texts are limited to 10 bytes"},
  };
  for (const Case& c : cases) {
    auto out = evaluate(c.expr, "", small);
    EXPECT_EQ(out.text(), c.expected) << c.expr;
    EXPECT_LE(out.diagnostics.size(), 1u) << c.expr;
  }
}

TEST(Limits, DoublingATextStopsAtTheLimitAndTheAnalysis) {
  // Without the limit the text reaches gigabytes within a few dozen steps.
  const std::string grow =
      "fn grow() {\n    let s = \"ab\"\n    repeat 64 {\n        s = s + s\n    }\n"
      "    return s\n}\n";
  Session s(grow + "const probe = grow()\nconst later = \"x\" + 1\n");
  EXPECT_FALSE(s.constant("probe"));
  EXPECT_FALSE(s.constant("later"));
  ASSERT_EQ(s.diagnostics().size(), 1u);
  const auto& d = s.diagnostics()[0];
  EXPECT_EQ(d.code, "Q6009");
  EXPECT_EQ(d.message, "texts are limited to 4194304 bytes");
  // At the joining expression.
  EXPECT_EQ(d.span.start, grow.find("s + s"));
  EXPECT_EQ(d.span.end, grow.find("s + s") + 5);
  // 2 bytes doubled 21 times is exactly the limit; the 22nd doubling stops.
  EXPECT_EQ(s.a().steps(), 1u + 2u + 22u * 2u);
}

TEST(Limits, TheTextOfAHugeListStopsEarly) {
  // A list of 100000 references to one list of 100000 numbers: its text
  // would hold ten billion numbers.
  for (const char* huge : {"str(cycle([0..99999], 100000))", "str(cycle([[0..99999]], 100000))"}) {
    auto out = evaluate(huge);
    EXPECT_EQ(out.text(), "Q6009 texts are limited to 4194304 bytes") << huge;
    ASSERT_EQ(out.diagnostics.size(), 1u);
    EXPECT_EQ(out.diagnostics[0].span.start, std::string_view("\nconst probe = ").size());
  }
  // The text of 100000 numbers is far below the limit.
  EXPECT_EQ(evaluate("str(0..99999) == str(0..99999)").text(), "true");
}

TEST(Limits, AMessageShowsAHugeValueCutShort) {
  // The message about a wrong argument shows the value; a value whose text
  // would hold ten billion numbers is shown cut at 4096 bytes.
  for (const char* huge : {"midi(cycle([0..99999], 100000))", "midi(cycle([[0..99999]], 100000))"}) {
    auto out = evaluate(huge);
    ASSERT_EQ(out.diagnostics.size(), 1u) << huge;
    const std::string& m = out.diagnostics[0].message;
    EXPECT_EQ(out.diagnostics[0].code, "T3002") << huge;
    EXPECT_LT(m.size(), 4096u + 200u) << huge;
    EXPECT_NE(m.find("…)"), std::string::npos) << m.substr(0, 120);
  }
  // A small value is shown whole.
  auto out = evaluate("midi([1, 2])");
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_NE(out.diagnostics[0].message.find("([1, 2])"), std::string::npos)
      << out.diagnostics[0].message;
}

TEST(Value, MessageDisplayCutsOnACharacterBoundary) {
  // 4095 ASCII bytes then "é" (2 bytes): the cut falls inside the "é".
  const std::string shown =
      value::Value::str("[" + std::string(4094, 'a') + "é" + "tail").message_display();
  ASSERT_TRUE(shown.ends_with("…"));
  const std::string kept = shown.substr(0, shown.size() - std::string("…").size());
  EXPECT_EQ(kept, "[" + std::string(4094, 'a'));
}

TEST(SplitMix64, KnownOutputsFromStateZero) {
  eval::SplitMix64 g{0};
  EXPECT_EQ(g.next(), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(g.next(), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(g.next(), 0x06c45d188009454fULL);
}

TEST(SplitMix64, BelowZeroKeepsTheStateAndBelowOneAdvancesIt) {
  eval::SplitMix64 g{0};
  EXPECT_EQ(g.below(0), 0u);
  EXPECT_EQ(g.state, 0u);
  EXPECT_EQ(g.below(1), 0u);
  EXPECT_EQ(g.state, eval::SplitMix64::kGamma);
  // The high 64 bits of z × n: the first output from 0 is about 0.883 of 2^64.
  eval::SplitMix64 h{0};
  EXPECT_EQ(h.below(1000), 883u);
}

}  // namespace
}  // namespace tonvel_semantics::testing
