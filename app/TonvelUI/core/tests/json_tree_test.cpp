#include "tonvel_ui/core/json_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonvel_ui::core {
namespace {

using RowKind = JSONRow::Kind;

JSONTree tree_of(std::string_view json) {
  auto tree = JSONTree::make(json);
  EXPECT_TRUE(tree.has_value()) << json;
  return tree ? std::move(*tree) : *JSONTree::make("null");
}

std::vector<std::string> ids(const std::vector<JSONRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

using Strings = std::vector<std::string>;

TEST(JSONTree, ParsesAnyJsonValueAndRefusesOtherText) {
  for (const char* text : {"null", "5", "\"s\"", "true", "[]", "{}", " {\"a\": 1} "}) {
    const auto tree = JSONTree::make(text);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tree->byte_count(), static_cast<std::int64_t>(std::string_view(text).size()));
    EXPECT_EQ(tree->expanded(), (std::set<std::string, std::less<>>{""}));
  }
  for (const char* text : {"", "nul", "{", "[1,]", "{\"a\" 1}", "1 2", "there is no compiled program"}) {
    EXPECT_FALSE(JSONTree::make(text)) << text;
  }
}

TEST(JSONTree, RootRowOfAScalarDocument) {
  const auto rows = tree_of("null").rows(500);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (JSONRow{"", 0, "root", "null", RowKind::null, 0, true}));
}

TEST(JSONTree, ValueTexts) {
  struct Case {
    const char* json;
    const char* text;
    RowKind kind;
    std::int64_t children;
  };
  const Case cases[] = {
      {"[1, 2, 3]", "[3]", RowKind::array, 3},
      {"{\"b\": 1, \"a\": {}, \"c\": \"x\"}", "{3}", RowKind::object, 3},
      {"{\"kind\": \"Call\", \"name\": \"f\"}", "{2} kind: Call", RowKind::object, 2},
      // A summary member of another type is skipped.
      {"{\"kind\": 5, \"name\": \"f\"}", "{2} name: f", RowKind::object, 2},
      // The first summary name in priority order wins, not in document order.
      {"{\"code\": \"P1\", \"op\": \"add\"}", "{2} op: add", RowKind::object, 2},
      {"{}", "{0}", RowKind::object, 0},
      {"\"say \\\"hi\\\"\\n\"", "\"say \"hi\"\n\"", RowKind::string, 0},
      {"true", "true", RowKind::boolean, 0},
      {"false", "false", RowKind::boolean, 0},
      {"null", "null", RowKind::null, 0},
      {"120", "120", RowKind::number, 0},
      {"120.0", "120", RowKind::number, 0},
      {"-6", "-6", RowKind::number, 0},
      {"-6.0", "-6", RowKind::number, 0},
      {"-0.0", "0", RowKind::number, 0},
      {"0.25", "0.25", RowKind::number, 0},
      {"1e300", "1e+300", RowKind::number, 0},
      {"18446744073709551615", "18446744073709551615", RowKind::number, 0},
  };
  for (const Case& c : cases) {
    const auto rows = tree_of(c.json).rows(500);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].value, c.text) << c.json;
    EXPECT_EQ(rows[0].kind, c.kind) << c.json;
    EXPECT_EQ(rows[0].child_count, c.children) << c.json;
  }
}

TEST(JSONTree, RowsListScalarsBeforeContainersByKey) {
  auto tree = tree_of(R"({"b": 1, "a": {}, "c": "x", "B": [true], "é": 0})");
  const auto rows = tree.rows(500);
  EXPECT_EQ(ids(rows), (Strings{"", "b", "c", "é", "B", "a"}));
  EXPECT_EQ(rows[1], (JSONRow{"b", 1, "b", "1", RowKind::number, 0, false}));
  EXPECT_EQ(rows[4], (JSONRow{"B", 1, "B", "[1]", RowKind::array, 1, false}));
  const auto array = tree_of("[1, 2, 3]").rows(500);
  EXPECT_EQ(ids(array), (Strings{"", "0", "1", "2"}));
  EXPECT_EQ(array[3], (JSONRow{"2", 1, "2", "3", RowKind::number, 0, false}));
}

TEST(JSONTree, ExpansionShowsChildrenAndSurvivesCollapse) {
  auto tree = tree_of(R"({"items": [{"name": "a", "span": {"file": 0, "start": 1, "end": 2}}], "n": 1})");
  EXPECT_EQ(ids(tree.rows(500)), (Strings{"", "n", "items"}));
  tree.toggle("items");
  tree.toggle("items/0");
  EXPECT_EQ(ids(tree.rows(500)), (Strings{"", "n", "items", "items/0", "items/0/name", "items/0/span"}));
  const auto rows = tree.rows(500);
  EXPECT_EQ(rows[3], (JSONRow{"items/0", 2, "0", "{2} name: a", RowKind::object, 2, true}));
  // A collapsed node keeps its descendants' expansion for when it opens.
  tree.toggle("items");
  EXPECT_EQ(ids(tree.rows(500)), (Strings{"", "n", "items"}));
  tree.toggle("items");
  EXPECT_EQ(tree.rows(500).size(), 6u);
  // The root collapsed shows its own row alone; Collapse All opens it again.
  tree.toggle("");
  EXPECT_EQ(ids(tree.rows(500)), (Strings{""}));
  EXPECT_FALSE(tree.rows(500)[0].is_expanded);
  tree.collapse_all();
  EXPECT_EQ(tree.expanded(), (std::set<std::string, std::less<>>{""}));
  EXPECT_EQ(ids(tree.rows(500)), (Strings{"", "n", "items"}));
}

TEST(JSONTree, WideContainersEndInAnOverflowRow) {
  std::string wide = "[";
  for (int i = 0; i < 503; ++i) wide += (i ? ",0" : "0");
  wide += "]";
  auto root = tree_of(wide).rows(500);
  ASSERT_EQ(root.size(), 502u);
  EXPECT_EQ(root[500].id, "499");
  EXPECT_EQ(root[501], (JSONRow{"/\u2026", 1, "\u2026", "3 more not shown (use search or export)", RowKind::null, 0, false}));

  auto nested = tree_of(R"({"a": )" + wide + "}");
  nested.toggle("a");
  const auto rows = nested.rows(2);
  EXPECT_EQ(ids(rows), (Strings{"", "a", "a/0", "a/1", "a/\u2026"}));
  EXPECT_EQ(rows[4].depth, 2);
  EXPECT_EQ(rows[4].value, "501 more not shown (use search or export)");
  // A root object wider than the limit: the overflow row closes its list.
  const auto object = tree_of(R"({"a": 1, "b": 2, "c": 3})").rows(1);
  EXPECT_EQ(ids(object), (Strings{"", "a", "/\u2026"}));
}

TEST(JSONTree, RowCountOfFiveScalarMembers) {
  EXPECT_EQ(tree_of(R"({"a": 1, "b": "x", "c": null, "d": true, "e": 2.5})").rows(500).size(), 6u);
}

TEST(JSONTree, Search) {
  const auto tree = tree_of(R"({"kind": "Call", "args": [{"RowKind": 1}, {"kinds": []}], "x": {"y": "a kind of"}})");
  struct Case {
    const char* query;
    std::size_t limit;
    Strings paths;
  };
  const Case cases[] = {
      {"", 1000, {}},
      // Keys in any letter case; the string value "a kind of" too, since a
      // scalar also matches by its text.
      {"KIND", 1000, {"kind", "args/0/RowKind", "args/1/kinds", "x/y"}},
      {"KIND", 2, {"kind", "args/0/RowKind"}},
      // A container with children matches by its key only, an empty one by
      // its text as well.
      {"{1}", 1000, {}},
      {"[0]", 1000, {"args/1/kinds"}},
      {"call", 1000, {"kind"}},
      // The quotes around a string are not part of its text.
      {"\"call", 1000, {}},
      {"nothing", 1000, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tree.search(c.query, c.limit), c.paths) << c.query;
}

TEST(JSONTree, SearchMatchesIndexesAndNeverTheRoot) {
  std::string array = "[";
  for (int i = 0; i < 22; ++i) array += (i ? ",null" : "null");
  array += "]";
  EXPECT_EQ(tree_of(array).search("1", 1000),
            (Strings{"1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "21"}));
  EXPECT_EQ(tree_of("\"root text\"").search("root", 1000), Strings{});
  // Letters beyond ASCII lower with their full mapping.
  EXPECT_EQ(tree_of(R"({"ÄRGER": 1, "Straße": 2})").search("ärger", 1000), Strings{"ÄRGER"});
  EXPECT_EQ(tree_of(R"({"a": "İSTANBUL"})").search("i\u0307stanbul", 1000), Strings{"a"});
}

TEST(JSONTree, ExpandToOpensAncestorsOnly) {
  auto tree = tree_of("{}");
  tree.toggle("");
  tree.expand_to("a/b/c");
  EXPECT_EQ(tree.expanded(), (std::set<std::string, std::less<>>{"", "a", "a/b"}));
  tree.expand_to("//p//q");
  EXPECT_TRUE(tree.expanded().contains("p"));
  EXPECT_FALSE(tree.expanded().contains("p/q"));
}

TEST(JSONTree, SpansClimbToTheNearestAncestorWithOne) {
  const auto tree = tree_of(R"({
    "span": {"file": 0, "start": 10, "end": 14},
    "zero": {"span": {"file": 0, "start": 0, "end": 0}, "leaf": 3},
    "empty": {"span": {"file": 2, "start": 4, "end": 4}},
    "bare": {"start": 5, "end": 9},
    "self": {"start": 5, "end": 9, "file": 1},
    "nofile": {"span": {"start": 3, "end": 6}},
    "text": {"span": {"start": "3", "end": 6, "file": 0}},
    "frac": {"span": {"start": 2.9, "end": 6.2, "file": 1.5}},
    "notobject": {"span": 7, "start": 20, "end": 30, "file": 3},
    "list": [{"x": 1}, {"span": {"file": 0, "start": 40, "end": 44}}]
  })");
  struct Case {
    const char* path;
    std::optional<JSONSpan> span;
  };
  const Case cases[] = {
      {"", JSONSpan{0, 10, 14}},
      {"span", JSONSpan{0, 10, 14}},
      {"zero", JSONSpan{0, 10, 14}},  // 0/0 is no span: the parent's
      {"zero/leaf", JSONSpan{0, 10, 14}},
      {"empty", JSONSpan{2, 4, 4}},  // an empty span later in the file stays
      {"bare", JSONSpan{0, 10, 14}},  // no "file": not a record of its own
      {"self", JSONSpan{1, 5, 9}},
      {"nofile", JSONSpan{0, 3, 6}},
      {"text", JSONSpan{0, 10, 14}},  // a start that is not a number fails the level
      {"frac", JSONSpan{1, 2, 6}},
      {"notobject", JSONSpan{3, 20, 30}},
      {"list/0/x", JSONSpan{0, 10, 14}},
      {"list/1", JSONSpan{0, 40, 44}},
      {"list/1/span", JSONSpan{0, 40, 44}},
      {"list/1/span/start", JSONSpan{0, 40, 44}},
      {"list/7", JSONSpan{0, 10, 14}},  // a stale path falls back to what resolves
      {"nowhere/at/all", JSONSpan{0, 10, 14}},
  };
  for (const Case& c : cases) EXPECT_EQ(tree.span_at(c.path), c.span) << c.path;
  EXPECT_EQ(tree_of(R"({"a": [1]})").span_at("a/0"), std::nullopt);
}

TEST(JSONTree, PathsAreUnescapedKeys) {
  const auto tree = tree_of(R"({"x/y": {"span": {"file": 0, "start": 1, "end": 2}}, "x": {"y": 5}, "": {"k": 1}})");
  // The member x/y gets the path x/y, which resolves to x, then y.
  EXPECT_EQ(tree.search("x/y", 1000), Strings{"x/y"});
  const auto v = tree.value_at("x/y");
  ASSERT_TRUE(v);
  EXPECT_EQ(describe(*v).text, "5");
  // A member with an empty name under the root has the root's path.
  EXPECT_EQ(tree.search("k", 1000), Strings{"k"});
  EXPECT_FALSE(tree.value_at("items/0"));
  EXPECT_FALSE(tree.value_at("x/y/z"));
  const auto array = tree_of("[[0, 1], 2]");
  EXPECT_EQ(describe(*array.value_at("0/1")).text, "1");
  EXPECT_EQ(describe(*array.value_at("0/01")).text, "1");
  for (const char* bad : {"0/2", "0/-1", "0/x", "0/1x", "1/0", "9"}) EXPECT_FALSE(array.value_at(bad)) << bad;
}

TEST(JSONTree, CountsEveryNode) {
  EXPECT_EQ(tree_of("null").total_nodes(), 1);
  EXPECT_EQ(tree_of("[]").total_nodes(), 1);
  EXPECT_EQ(tree_of(R"({"a": [1, 2], "b": {}, "c": {"d": [[]]}})").total_nodes(), 8);
}

// A syntax tree as deep as a long left-nested expression: every walk keeps
// its own stack, so this runs on the test thread's ordinary stack.
TEST(JSONTree, DeepDocumentNeedsNoRecursion) {
  constexpr int kDepth = 200000;
  std::string text;
  text.reserve(kDepth * 64);
  for (int i = 0; i < kDepth; ++i) {
    text += R"({"op": "add", "span": {"file": 0, "start": )" + std::to_string(i + 1) + R"(, "end": )" +
            std::to_string(kDepth * 2 - i) + R"(}, "left": )";
  }
  text += R"({"name": "leaf"})";
  for (int i = 0; i < kDepth; ++i) text += '}';
  auto tree = tree_of(text);
  // Per level the object, "op", "span" and its three numbers; then the leaf.
  EXPECT_EQ(tree.total_nodes(), 6LL * kDepth + 2);

  std::string deepest;
  for (int i = 0; i < kDepth; ++i) deepest += i ? "/left" : "left";
  const auto matches = tree.search("leaf", 1000);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_TRUE(matches[0] == deepest + "/name");
  EXPECT_EQ(tree.span_at(matches[0]), (JSONSpan{0, kDepth, kDepth + 1}));
  EXPECT_EQ(tree.search("add", 3).size(), 3u);

  std::string shallow;
  for (int i = 0; i < 1000; ++i) shallow += i ? "/left" : "left";
  tree.expand_to(shallow + "/x");
  const auto rows = tree.rows(500);
  EXPECT_EQ(rows.size(), 1u + 1001u * 3u);
  // Pre-order: the deepest open node's children come before the root's last
  // member.
  EXPECT_TRUE(rows[2003].id == shallow + "/span");
  EXPECT_EQ(rows[2003].depth, 1001);
  EXPECT_EQ(rows.back().id, "span");
}

}  // namespace
}  // namespace tonvel_ui::core
