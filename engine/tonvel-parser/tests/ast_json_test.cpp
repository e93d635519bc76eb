// The syntax tree's JSON document: golden files compared byte for byte, and
// the rules of the form (key order, null for absent fields, tags first).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.hpp"
#include "json_support.hpp"
#include "tonvel_parser/ast_json.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_parser::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The syntax tree of each fixture against its golden document
// (TONVEL_UPDATE_GOLDENS=1 rewrites them).
TEST(AstJson, GoldenFiles) {
  const fs::path dir = fs::path(TONVEL_FIXTURES) / "json";
  size_t checked = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".tonvel") continue;
    const std::string src = read_file(entry.path());
    const auto p = parser::parse(src, 0);
    const std::string got = ast::file_json_text(p.file, tonvel_base::JsonLayout::Pretty) + "\n";
    fs::path golden = entry.path();
    golden.replace_extension(".json");
    EXPECT_TRUE(tonvel_testing::matches_golden(got, golden)) << entry.path();
    ++checked;
  }
  EXPECT_GE(checked, 4u);
}

Json doc(std::string_view src) { return to_json(parser::parse(src, 0).file); }

std::vector<std::string> keys(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

using Keys = std::vector<std::string>;

TEST(AstJson, EmptyFile) {
  EXPECT_EQ(ast::file_json_text(parser::parse("", 0).file),
            R"({"version":null,"items":[],"span":{"file":0,"start":0,"end":0}})");
}

TEST(AstJson, KeyOrderAndNulls) {
  const Json d = doc("let x = 1\nfn f(a) { return }\n");
  EXPECT_EQ(keys(d), (Keys{"version", "items", "span"}));
  EXPECT_EQ(keys(d["items"][0]), (Keys{"item", "is_const", "name", "ty", "value", "span"}));
  EXPECT_TRUE(d["items"][0]["ty"].is_null());
  const Json& param = d["items"][1]["params"][0];
  EXPECT_EQ(keys(param), (Keys{"name", "ty", "default", "span"}));
  EXPECT_TRUE(param["ty"].is_null());
  EXPECT_TRUE(param["default"].is_null());
  const Json& ret = d["items"][1]["body"]["stmts"][0];
  EXPECT_EQ(keys(ret), (Keys{"kind", "span"}));
  EXPECT_EQ(ret["kind"].dump(), R"({"stmt":"return","value":null})");
}

TEST(AstJson, LiteralsAndOperators) {
  const Json v = doc("let v = -3dB")["items"][0]["value"]["kind"];
  EXPECT_EQ(v["expr"], "unary");
  EXPECT_EQ(v["op"], "neg");
  EXPECT_EQ(v["operand"]["kind"].dump(), R"({"expr":"number","value":{"Int":3},"unit":"Db"})");
  const Json q = doc("let v = 1/4")["items"][0]["value"]["kind"];
  EXPECT_EQ(q["op"], "div");
  EXPECT_TRUE(q["left"]["kind"]["unit"].is_null());
  EXPECT_EQ(doc("let v = 2.0")["items"][0]["value"]["kind"]["value"].dump(), R"({"Float":2.0})");
  EXPECT_EQ(doc("let v = 1bar")["items"][0]["value"]["kind"]["unit"], "Bars");
  EXPECT_EQ(doc("let v = Bb3")["items"][0]["value"]["kind"].dump(),
            R"({"expr":"note","note":{"letter":6,"accidental":-1,"octave":3}})");
  EXPECT_EQ(doc("let v = F#")["items"][0]["value"]["kind"].dump(),
            R"({"expr":"pitch_class","pitch_class":{"letter":3,"accidental":1}})");
  EXPECT_EQ(doc("let v = )")["items"][0]["value"]["kind"].dump(), R"({"expr":"error"})");
  EXPECT_EQ(keys(doc("let v = f(x)")["items"][0]["value"]["kind"]["callee"]),
            (Keys{"name", "span"}));
  // A non-finite float (never produced by the lexer) is written as null.
  ast::Expr inf(ast::NumberExpr{tonvel_lexer::NumLit::make_float(INFINITY), std::nullopt}, {});
  EXPECT_EQ(to_json(inf)["kind"]["value"].dump(), R"({"Float":null})");
}

TEST(AstJson, StatementShapes) {
  const Json body =
      doc("composition \"t\" {\nplay C4 tie\nclip \"a.wav\"\nclip \"b.wav\" at 1bars\n}")
          ["items"][0]["body"]["stmts"];
  EXPECT_EQ(body[0]["kind"]["modifiers"][0]["kind"].dump(), R"({"modifier":"tie"})");
  EXPECT_EQ(body[1]["kind"]["options"].dump(), "[]");
  const Json& opt = body[2]["kind"]["options"][0];
  ASSERT_TRUE(opt.is_array());
  ASSERT_EQ(opt.size(), 2u);
  EXPECT_EQ(keys(opt[0]), (Keys{"name", "span"}));
  EXPECT_EQ(keys(opt[1]), (Keys{"kind", "span"}));
}

TEST(AstJson, InvalidUtf8IsWrittenAsReplacementCharacters) {
  // The tree keeps the literal's bytes; its document stays valid UTF-8, with
  // U+FFFD for each invalid byte, so a strict reader takes it.
  const auto p = parser::parse("composition \"t\xff\xfe\" {\n}\nlet v = \"a\xff\"", 0);
  ASSERT_FALSE(p.has_errors());
  EXPECT_EQ(ast::get<ast::CompositionItem>(p.file.items[0]).title.value, "t\xff\xfe");
  const std::string text = ast::file_json_text(p.file);
  EXPECT_NE(text.find("\"t\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos);
  EXPECT_NE(text.find("\"a\xEF\xBF\xBD\""), std::string::npos);
  EXPECT_EQ(text.find('\xff'), std::string::npos);
  EXPECT_TRUE(Json::accept(text));
}

// The pretty document of `1+1+…` nests two levels per operator. Its size
// follows the number of terms, not the terms times their depth: twice the
// terms, about twice the text (span offsets gain a digit now and then).
TEST(AstJson, PrettyDocumentOfADeepChainGrowsWithItsTerms) {
  auto pretty_size = [](std::size_t terms) {
    std::string src = "let x = 1";
    for (std::size_t i = 1; i < terms; ++i) src += "+1";
    const auto p = parser::parse(src, 0);
    EXPECT_FALSE(p.has_errors());
    return ast::file_json_text(p.file, tonvel_base::JsonLayout::Pretty).size();
  };
  const std::size_t half = pretty_size(2000);
  const std::size_t whole = pretty_size(4000);
  EXPECT_LT(whole, 2 * half + half / 10);
  EXPECT_GT(whole, 2 * half);
}

}  // namespace
}  // namespace tonvel_parser::testing
