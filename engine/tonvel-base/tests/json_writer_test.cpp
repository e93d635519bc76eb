#include "tonvel_base/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/json_read.hpp"

namespace tonvel_base {
namespace {

void sample(JsonWriter& w) {
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.integer(-1);
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.number(1e22);
  w.number(-0.0);
  w.float32(0.1f);
  w.end_array();
  w.key("b\x1f");
  w.string("\xff\"\\\t");
  w.key("c");
  w.null();
  w.end_object();
}

TEST(JsonWriter, PrettyAndCompactLayouts) {
  std::string pretty;
  JsonWriter p(pretty, JsonLayout::Pretty);
  sample(p);
  EXPECT_EQ(pretty,
            "{\n  \"a\": [\n    -1,\n    {},\n    [],\n    1e+22,\n    -0.0,\n    0.1\n  ],\n"
            "  \"b\\u001f\": \"\xEF\xBF\xBD\\\"\\\\\\t\",\n  \"c\": null\n}");
  std::string compact;
  JsonWriter c(compact, JsonLayout::Compact);
  sample(c);
  EXPECT_EQ(compact, "{\"a\":[-1,{},[],1e+22,-0.0,0.1],\"b\\u001f\":\"\xEF\xBF\xBD\\\"\\\\\\t\",\"c\":null}");
}

TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacters) {
  // Each byte outside a valid sequence is one U+FFFD; valid characters pass.
  struct Case {
    std::string_view text;
    std::string_view written;
  } cases[] = {
      {"t\xff\xfe", "\"t\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC3\xA9 \xF0\x9D\x84\x9E", "\"\xC3\xA9 \xF0\x9D\x84\x9E\""},
      {"a\xC3", "\"a\xEF\xBF\xBD\""},                         // truncated
      {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},           // overlong NUL
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"\xE2\x82x", "\"\xEF\xBF\xBD\xEF\xBF\xBDx\""},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter w(out, JsonLayout::Compact);
    w.begin_array();
    w.string(c.text);
    w.end_array();
    EXPECT_EQ(out, "[" + std::string(c.written) + "]");
    // A strict reader takes the document.
    EXPECT_TRUE(JsonDocument::parse(out).has_value()) << out;
  }
  // Keys go through the same path.
  std::string out;
  JsonWriter w(out, JsonLayout::Compact);
  w.begin_object();
  w.key("k\x80");
  w.null();
  w.end_object();
  EXPECT_EQ(out, "{\"k\xEF\xBF\xBD\":null}");
}

TEST(JsonWriter, PrettyIndentationStopsGrowingAtItsDeepestLevel) {
  // Arrays nested far below the deepest indented level: every line below it
  // keeps that level's indentation, so each further thousand levels add the
  // same number of bytes, and the text still reads back.
  auto nested = [](std::size_t depth) {
    std::string out;
    JsonWriter w(out, JsonLayout::Pretty);
    for (std::size_t i = 0; i < depth; ++i) w.begin_array();
    w.integer(7);
    for (std::size_t i = 0; i < depth; ++i) w.end_array();
    return out;
  };
  const std::string deep = nested(1000);
  const std::string deeper = nested(2000);
  const std::string deepest = nested(3000);
  const std::string widest(2 * kMaxIndentLevels, ' ');
  EXPECT_NE(deep.find("\n" + widest + "["), std::string::npos);
  EXPECT_EQ(deepest.find("\n" + widest + " "), std::string::npos);
  EXPECT_EQ(deepest.size() - deeper.size(), deeper.size() - deep.size());
  ASSERT_TRUE(JsonDocument::parse(deepest).has_value());

  // Above that level the layout is unchanged: one more level, two more spaces.
  const std::string shallow = nested(kMaxIndentLevels);
  EXPECT_NE(shallow.find("\n" + widest + "7\n"), std::string::npos);
}

// Escaped slashes and the shortest number form, for peers that expect
// another writer's bytes.
TEST(JsonWriter, EscapedSlashesAndShortestNumbers) {
  std::string out;
  JsonWriter w(out, JsonLayout::Compact, JsonSlash::Escaped);
  w.begin_object();
  w.key("a/b");
  w.begin_array();
  w.string("x/y");
  w.shortest_number(1234567890123456.0);
  w.shortest_number(1e15);
  w.shortest_number(2.5);
  w.shortest_number(std::nan(""));
  w.end_array();
  w.end_object();
  EXPECT_EQ(out, R"({"a\/b":["x\/y",1234567890123456,1e+15,2.5,null]})");
  std::string plain;
  JsonWriter p(plain, JsonLayout::Compact);
  p.string("x/y");
  EXPECT_EQ(plain, R"("x/y")");
}

TEST(JsonWriter, TopLevelScalarAndNonFinite) {
  std::string out;
  JsonWriter w(out, JsonLayout::Pretty);
  w.number(std::nan(""));
  EXPECT_EQ(out, "null");
}

}  // namespace
}  // namespace tonvel_base

namespace tonvel_base {
namespace {

TEST(JsonWriter, MisuseIsAnInternalFault) {
  std::string out;
  JsonWriter top(out, JsonLayout::Compact);
  EXPECT_THROW(top.key("a"), InternalFault);
  EXPECT_THROW(top.end_object(), InternalFault);
  JsonWriter dangling(out, JsonLayout::Compact);
  dangling.begin_object();
  dangling.key("a");
  EXPECT_THROW(dangling.end_object(), InternalFault);
}

}  // namespace
}  // namespace tonvel_base
