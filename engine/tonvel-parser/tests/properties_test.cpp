// Properties over a corpus of test sources and generated ones: formatting is
// idempotent, keeps the tree and every comment; expression text reads back
// as the same expression; spans stay inside the text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_gen.hpp"
#include "test_support.hpp"
#include "json_support.hpp"
#include "tonvel_parser/expr_text.hpp"
#include "tonvel_parser/format.hpp"

namespace tonvel_parser::testing {
namespace {

namespace fs = std::filesystem;

// Removes every "span" and "tonic_span" key (the formatter moves text).
Json without_spans(const Json& j) {
  // Objects are rebuilt without the two keys and with each value cleaned in turn, arrays element
  // by element, and anything else is returned as it is, so two trees that differ only in byte
  // positions compare equal.
  if (j.is_object()) {
    Json out = Json::object();
    for (const auto& [k, v] : j.items()) {
      if (k == "span" || k == "tonic_span") continue;
      out.emplace(k, without_spans(v));
    }
    return out;
  }
  if (j.is_array()) {
    Json out = Json::array();
    for (const auto& v : j) out.push_back(without_spans(v));
    return out;
  }
  return j;
}

// Reads every file ending in .tonvel anywhere under the fixtures directory, in binary so the bytes
// reach the parser unchanged, then adds the files generated from seeds 1 to 150; each test that
// calls it reads the directory again.
std::vector<std::string> corpus() {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(TONVEL_FIXTURES)) {
    if (entry.path().extension() != ".tonvel") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  for (uint32_t seed = 1; seed <= 150; ++seed) out.push_back(SourceGen(seed).file());
  return out;
}

// True when every span in the document is ordered and inside the text.
bool spans_inside(const Json& j, size_t len) {
  if (j.is_object()) {
    // An object with file, start and end is taken as a span and checked without looking inside it;
    // for a text of 10 bytes, start 3 with end 10 passes while end 11 fails.
    if (j.contains("file") && j.contains("start") && j.contains("end")) {
      return j["start"].get<size_t>() <= j["end"].get<size_t>() && j["end"].get<size_t>() <= len;
    }
    for (const auto& [k, v] : j.items()) {
      if (!spans_inside(v, len)) return false;
    }
  } else if (j.is_array()) {
    for (const auto& v : j) {
      if (!spans_inside(v, len)) return false;
    }
  }
  return true;
}

TEST(Properties, GeneratedSourcesParseCleanly) {
  // Seeds 1 to 300 cover twice the generated part of the corpus; on failure the seed, the source
  // and the first diagnostic's message are printed.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const std::string src = SourceGen(seed).file();
    const auto p = parser::parse(src, 0);
    ASSERT_FALSE(p.has_errors()) << "seed " << seed << "\n" << src << "\n" << p.diagnostics[0].message;
  }
}

TEST(Properties, FormatterIsIdempotentAndKeepsTreeAndComments) {
  for (const std::string& src : corpus()) {
    const auto p = parser::parse(src, 0);
    // Spans are checked for every corpus source, also for those the formatter refuses just below.
    EXPECT_TRUE(spans_inside(to_json(p.file), src.size())) << src;
    auto once = format::format(src);
    if (!once) continue;  // fixtures with errors are refused; nothing to compare
    auto twice = format::format(*once);
    ASSERT_TRUE(twice.has_value()) << src << "\n---\n" << *once << twice.error()[0].message;
    EXPECT_EQ(*twice, *once) << src;
    // Reparsing the formatted text must give the same tree once positions are removed, and the
    // same comments in the same order with the same text.
    const auto q = parser::parse(*once, 0);
    EXPECT_EQ(without_spans(to_json(q.file)), without_spans(to_json(p.file))) << src;
    ASSERT_EQ(q.comments.size(), p.comments.size()) << src << "\n---\n" << *once;
    for (size_t i = 0; i < p.comments.size(); ++i) {
      EXPECT_EQ(q.comments[i].text, p.comments[i].text) << src;
    }
  }
}

TEST(Properties, ExpressionTextReadsBack) {
  size_t checked = 0;
  for (const std::string& src : corpus()) {
    const auto p = parser::parse(src, 0);
    if (p.has_errors()) continue;
    // The value positions of items: declarations, parameter defaults,
    // instrument parameters and graph lines.
    std::vector<std::string> texts;
    std::vector<Json> shapes;
    // Each collected value is stored twice: as its canonical text, and as its tree without spans
    // for the reparse to be compared against.
    auto collect = [&](const ast::Expr& e) {
      texts.push_back(format::expr_text(e));
      shapes.push_back(without_spans(to_json(e)));
    };
    for (const auto& item : p.file.items) {
      if (const auto* let = ast::get_if<ast::LetDecl>(&item)) collect(let->value);
      if (const auto* fn = ast::get_if<ast::FnItem>(&item)) {
        for (const auto& prm : fn->params) {
          if (prm.default_value) collect(*prm.default_value);
        }
      }
      if (const auto* ins = ast::get_if<ast::InstrumentItem>(&item)) {
        for (const auto& m : ins->members) {
          if (const auto* pm = ast::get_if<ast::ParamMember>(&m.kind)) collect(pm->value);
          if (const auto* g = ast::get_if<ast::GraphMember>(&m.kind)) {
            for (const auto& n : g->nodes) collect(n.value);
            if (g->out) collect(*g->out);
          }
        }
      }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      // Each text is reparsed as the value of a let declaration, and its tree must match the shape
      // recorded at the same index.
      const auto back = parser::parse("let v = " + texts[i], 0);
      ASSERT_FALSE(back.has_errors()) << texts[i];
      EXPECT_EQ(without_spans(to_json(let_value(back))), shapes[i]) << texts[i];
      ++checked;
    }
  }
  // Requiring more than 150 checks keeps the test from passing on a corpus whose items carry no
  // such values.
  EXPECT_GT(checked, 150u);
}

TEST(Properties, GeneratedExpressionsReadBack) {
  // A fixed seed makes the 2000 expressions the same on every run.
  SourceGen gen(7);
  for (int i = 0; i < 2000; ++i) {
    const std::string src = "let v = " + gen.expr(4);
    const auto p = parser::parse(src, 0);
    ASSERT_FALSE(p.has_errors()) << src;
    // The round trip goes from source to tree to canonical text to tree, and the two trees must
    // match apart from positions.
    const std::string text = format::expr_text(let_value(p));
    const auto back = parser::parse("let v = " + text, 0);
    ASSERT_FALSE(back.has_errors()) << src << " -> " << text;
    EXPECT_EQ(without_spans(to_json(let_value(back))),
              without_spans(to_json(let_value(p))))
        << src << " -> " << text;
    // The canonical text is its own canonical text.
    EXPECT_EQ(format::expr_text(let_value(back)), text);
  }
}

}  // namespace
}  // namespace tonvel_parser::testing
