// The nesting limit: 96 levels parse, one more reports P1004 once per parse,
// and a thousand levels of any construct neither crash nor repeat it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tonvel_testing/big_stack.hpp"
#include "test_support.hpp"
#include "tonvel_parser/ast_json.hpp"
#include "tonvel_parser/format.hpp"


namespace tonvel_parser::testing {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

size_t count_code(const Parsed& p, std::string_view code) {
  return std::count_if(p.diagnostics.begin(), p.diagnostics.end(),
                       [&](const auto& d) { return d.code == code; });
}

TEST(Nesting, LimitIsExactForParentheses) {
  tonvel_testing::on_big_stack([] {
    // `expr` takes one level; each pair of parentheses one more.
    const auto ok = parser::parse("let v = " + repeat("(", 95) + "1" + repeat(")", 95), 0);
    EXPECT_EQ(codes(ok), "");
    const auto over = parser::parse("let v = " + repeat("(", 96) + "1" + repeat(")", 96), 0);
    EXPECT_EQ(count_code(over, "P1004"), 1u);
    const auto& d = over.diagnostics[0];
    EXPECT_EQ(d.code, "P1004");
    EXPECT_EQ(d.message, "nesting is deeper than 96 levels");
  });
}

TEST(Nesting, LimitIsExactForBlocks) {
  tonvel_testing::on_big_stack([] {
    // The composition body is level 1; each `sequence` block adds one.
    auto src = [](size_t n) {
      return "composition \"t\" {\n" + repeat("sequence {\n", n) + repeat("}\n", n) + "}\n";
    };
    EXPECT_EQ(codes(parser::parse(src(95), 0)), "");
    const auto over = parser::parse(src(96), 0);
    EXPECT_EQ(codes(over), "P1004");
  });
}

TEST(Nesting, AThousandLevelsReportOnce) {
  tonvel_testing::on_big_stack([] {
    const size_t n = 1000;
    const std::string sources[] = {
        "let v = " + repeat("(", n) + "1" + repeat(")", n),
        "let v = " + repeat("[", n) + "1" + repeat("]", n),
        "let v = " + repeat("-", n) + "1",
        "let v = " + repeat("not ", n) + "x",
        "let v = " + repeat("f(", n) + "1" + repeat(")", n),
        "let v = " + repeat("x[", n) + "1" + repeat("]", n),
        "let v = " + repeat("if a then ", n) + "1" + repeat(" else 2", n),
        "let v: " + repeat("List<", n) + "Number" + repeat(">", n) + " = 1",
        "composition \"t\" {\n" + repeat("repeat 2 {\n", n) + repeat("}\n", n) + "}\n",
        "composition \"t\" {\nif a { }" + repeat(" else if b { }", n) + "\n}\n",
        "composition \"t\" {\n" + repeat("if a {\n", n) + repeat("}\n", n) + "}\n",
        "composition \"t\" {\nplay C4 bend { 0: " + repeat("(", n) + repeat(")", n) + "}\n}",
        "instrument I {\n  gain " + repeat("(", n) + "1" + repeat(")", n) + "\n}",
    };
    for (const auto& src : sources) {
      const auto p = parser::parse(src, 0);
      EXPECT_EQ(count_code(p, "P1004"), 1u) << src.substr(0, 40);
      // The tree is complete and every later walk copes with it.
      (void)ast::file_json_text(p.file);
      EXPECT_FALSE(format::format(src).has_value());
    }
    // Braces where no block may start are skipped by recovery, not nested.
    for (const auto& src : {"composition \"t\" {\n" + repeat("{", n) + repeat("}", n) + "\n}\n",
                            repeat("{", n) + repeat("(", n)}) {
      const auto p = parser::parse(src, 0);
      EXPECT_EQ(count_code(p, "P1004"), 0u);
      EXPECT_TRUE(p.has_errors());
    }
  });
}

TEST(Nesting, LongFlatChainsNeedNoDeepStack) {
  // Binary operands, ranges and postfix chains enter no level: a chain as
  // long as the source allows is no error, and parsing, printing, writing
  // the document and tearing the tree down all walk it with loops. This
  // runs on the ordinary test thread on purpose.
  const size_t n = 60000;
  const std::string src = "let v = " + repeat("1 + ", n) + "1\nlet w = a" + repeat(".b[0]", n) +
                          "\nlet r = " + repeat("x..", n) + "y\n";
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(codes(p), "");
  const std::string json = ast::file_json_text(p.file);
  EXPECT_TRUE(json.ends_with(R"(],"span":{"file":0,"start":0,"end":)" +
                            std::to_string(src.size()) + "}}"));
  const auto formatted = format::format(src);
  ASSERT_TRUE(formatted.has_value());
  EXPECT_EQ(*formatted, src);
}

}  // namespace
}  // namespace tonvel_parser::testing
