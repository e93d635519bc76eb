/*
 * Checks JsonWriter output against exact text for one fixed call sequence in both layouts, checks
 * that a lone non-finite number is written, and checks that calls breaking the object and array
 * nesting throw InternalFault. sample() feeds both layout tests identical input: nested empty
 * containers, large and negative-zero numbers, a float, escaped keys and strings, and a null.
 */
#include "tonvel_ir/util/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_ir/util/fault.hpp"

namespace tonvel_ir::util {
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
            "  \"b\\u001f\": \"\xff\\\"\\\\\\t\",\n  \"c\": null\n}");
  std::string compact;
  JsonWriter c(compact, JsonLayout::Compact);
  sample(c);
  EXPECT_EQ(compact, "{\"a\":[-1,{},[],1e+22,-0.0,0.1],\"b\\u001f\":\"\xff\\\"\\\\\\t\",\"c\":null}");
}

TEST(JsonWriter, TopLevelScalarAndNonFinite) {
  std::string out;
  JsonWriter w(out, JsonLayout::Pretty);
  // NaN is written as null, and a scalar is accepted with no enclosing container.
  w.number(std::nan(""));
  EXPECT_EQ(out, "null");
}

}  // namespace
}  // namespace tonvel_ir::util

namespace tonvel_ir::util {
namespace {

TEST(JsonWriter, MisuseIsAnInternalFault) {
  std::string out;
  JsonWriter top(out, JsonLayout::Compact);
  EXPECT_THROW(top.key("a"), InternalFault);
  EXPECT_THROW(top.end_object(), InternalFault);
  JsonWriter dangling(out, JsonLayout::Compact);
  dangling.begin_object();
  // A key still waiting for its value makes closing the object throw.
  dangling.key("a");
  EXPECT_THROW(dangling.end_object(), InternalFault);
}

}  // namespace
}  // namespace tonvel_ir::util
