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
