// The entry points: the result record, the order of diagnostics and the
// timed variant.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "json_support.hpp"
#include "test_support.hpp"

namespace tonvel_parser::testing {
namespace {

TEST(Parse, LexerDiagnosticsComeFirstThenParserOnes) {
  // The parser error (line 1) precedes the lexer error (line 2) in the
  // text, but lexer diagnostics are listed first.
  const auto p = parser::parse("let = 1\nlet s = \"open\n", 0);
  EXPECT_EQ(codes(p), "L0002 P1002");
  EXPECT_TRUE(p.has_errors());
}

TEST(Parse, CommentsAndFileNumberAreKept) {
  const auto p = parser::parse("// a\nlet x = 1 /* b */\n", 7);
  ASSERT_EQ(p.comments.size(), 2u);
  EXPECT_EQ(p.comments[1].text, "/* b */");
  EXPECT_EQ(p.file.span, (ast::Span{7, 0, 23}));
  EXPECT_EQ(ast::get<ast::LetDecl>(p.file.items[0]).name.span.file, 7u);
  EXPECT_FALSE(p.has_errors());
}

TEST(Parse, TimedParseGivesTheSameResult) {
  const std::string src = "composition \"t\" {\n  play C4 duration 1/4\n}\n";
  const auto timed = parser::parse_timed(src, 0);
  const auto plain = parser::parse(src, 0);
  EXPECT_GE(timed.lex_time.count(), 0);
  EXPECT_GE(timed.parse_time.count(), 0);
  EXPECT_EQ(timed.parsed.diagnostics, plain.diagnostics);
  EXPECT_EQ(to_json(timed.parsed.file), to_json(plain.file));
}

TEST(Parse, TheTreeOutlivesItsSourceText) {
  // Names (dotted ones joined), strings with and without escapes, a title
  // and a clip's asset: none may view the source text, which callers free
  // or reuse while they keep the tree.
  auto src = std::make_unique<std::string>(
      "instrument Lead: Base {\n  filter.cutoff 1200Hz\n  osc2 saw(detune: 0.1)\n}\n"
      "fn long_function_name(parameter_name: Number) { return parameter_name }\n"
      "composition \"A title\\twith escapes\" {\n  let s = \"plain\"\n"
      "  audio vox { clip \"takes/one.wav\" gain -3dB }\n"
      "  automate synth.filter.cutoff { 0: 1, 1: 2 }\n  play long_function_name(1)\n}\n");
  const auto p = parser::parse(*src, 0);
  ASSERT_EQ(codes(p), "");
  const Json before = to_json(p.file);
  std::fill(src->begin(), src->end(), '#');
  src.reset();
  EXPECT_EQ(to_json(p.file), before);
  EXPECT_EQ(before.at("items").at(2).at("title").at("value"), "A title\twith escapes");
}

// Moves every span of a tree's JSON back by `by` bytes.
void shift_spans(Json& j, uint32_t by) {
  if (j.is_object() && j.contains("file") && j.contains("start") && j.contains("end")) {
    j["start"] = j["start"].get<uint32_t>() - by;
    j["end"] = j["end"].get<uint32_t>() - by;
    return;
  }
  if (j.is_structured()) {
    for (auto& child : j) shift_spans(child, by);
  }
}

TEST(Parse, LongSourcesReadAcrossManyTokenBatches) {
  // The parser reads its tokens ahead in batches of a few hundred; a source
  // of many thousand tokens crosses batch boundaries at every kind of spot
  // (inside calls, lists and blocks, at one-token lookahead), and each item
  // must come out as if it were alone.
  const std::string unit =
      "fn f(a, b: Number = 2) {\n    let xs = [a, b, g(x: 1, y: [2, 3])]\n"
      "    return xs[0].y + 1\n}\n";
  constexpr int kUnits = 300;
  std::string src;
  for (int i = 0; i < kUnits; ++i) src += unit;
  const auto whole = parser::parse(src, 0);
  ASSERT_TRUE(whole.diagnostics.empty());
  const Json alone = to_json(parser::parse(unit, 0).file)["items"][0];
  Json items = to_json(whole.file)["items"];
  ASSERT_EQ(items.size(), static_cast<size_t>(kUnits));
  for (int i = 0; i < kUnits; ++i) {
    Json& item = items[static_cast<size_t>(i)];
    shift_spans(item, static_cast<uint32_t>(i * unit.size()));
    ASSERT_EQ(item, alone) << "item " << i;
  }
}

TEST(Parse, OversizedSourceGivesOnlyTheLexerDiagnostic) {
  const std::string src(tonvel_lexer::kMaxSourceBytes + 1, ' ');
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(codes(p), "L0007");
  EXPECT_TRUE(p.file.items.empty());
}

}  // namespace
}  // namespace tonvel_parser::testing
