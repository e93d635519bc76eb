#include "tonvel_base/json_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tonvel_base {
namespace {

JsonDocument parse(std::string_view text) {
  auto doc = JsonDocument::parse(text);
  EXPECT_TRUE(doc) << text << ": " << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : *JsonDocument::parse("null");
}

TEST(JsonRead, FoundValueTexts) {
  struct Case {
    const char* json;
    const char* found;
  } cases[] = {
      {R"("abc")", R"(string "abc")"},
      {R"("a\"b\\c\n\u0001")", R"(string "a\"b\\c\n\u{1}")"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"1e22", "floating point `10000000000000000000000.0`"},
      {"1e-7", "floating point `0.0000001`"},
      // Integers beyond 64 bits stay integers, as written.
      {"99999999999999999999", "integer `99999999999999999999`"},
      {"-99999999999999999999", "integer `-99999999999999999999`"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"null", "null"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const Case& c : cases) {
    JsonDocument doc = parse(c.json);
    EXPECT_EQ(json_found_text(doc.root()), c.found) << c.json;
  }
}

TEST(JsonRead, TypedReaders) {
  auto err = [](auto r) { return r ? std::string("ok") : r.error(); };
  EXPECT_EQ(*read_i64(parse("-9223372036854775808").root()), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(err(read_i64(parse("9223372036854775808").root())),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(err(read_i64(parse("1.0").root())), "invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(*read_u32(parse("4294967295").root()), 4294967295u);
  EXPECT_EQ(err(read_u32(parse("4294967296").root())),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(err(read_u32(parse("-1").root())), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(err(read_u32(parse("\"1\"").root())), R"(invalid type: string "1", expected u32)");
  // Beyond 64 bits: out of range like any other integer, not a float.
  EXPECT_EQ(err(read_i64(parse("18446744073709551616").root())),
            "invalid value: integer `18446744073709551616`, expected i64");
  EXPECT_EQ(err(read_i64(parse("-9223372036854775809").root())),
            "invalid value: integer `-9223372036854775809`, expected i64");
  EXPECT_EQ(err(read_u32(parse("123456789012345678901234567890").root())),
            "invalid value: integer `123456789012345678901234567890`, expected u32");
  EXPECT_EQ(*read_f64(parse("100000000000000000000").root()), 1e20);
  EXPECT_EQ(*read_f64(parse("3").root()), 3.0);
  EXPECT_EQ(*read_f64(parse("-3").root()), -3.0);
  EXPECT_EQ(err(read_f64(parse("null").root())), "invalid type: null, expected f64");
  EXPECT_EQ(*read_f32(parse("0.8").root()), 0.8f);
  EXPECT_EQ(*read_f32(parse("1e300").root()), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*read_f32(parse("-1e300").root()), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(*read_f32(parse("3.4028235e38").root()), std::numeric_limits<float>::max());
  EXPECT_EQ(err(read_f32(parse("true").root())), "invalid type: boolean `true`, expected f32");
  EXPECT_EQ(err(read_bool(parse("1").root())), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(err(read_string(parse("{}").root())), "invalid type: map, expected a string");
  EXPECT_EQ(err(read_sequence(parse("{}").root())), "invalid type: map, expected a sequence");
}

TEST(JsonRead, SyntaxErrorsAndDeepNesting) {
  EXPECT_FALSE(JsonDocument::parse("{\"a\": }"));
  EXPECT_FALSE(JsonDocument::parse("[1] 2"));
  EXPECT_FALSE(JsonDocument::parse("\"\xff\""));
  auto e = JsonDocument::parse("");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().find("[json.exception"), std::string::npos) << e.error();
  // A deeply nested value is built and freed without recursion.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(JsonDocument::parse(deep));
}

TEST(JsonRead, DuplicateKeysAreKept) {
  JsonDocument doc = parse(R"({"a": 1, "a": 2})");
  auto members = doc.root().children();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].key(), "a");
  EXPECT_EQ(members[1].node().unsigned_integer, 2u);
}

}  // namespace
}  // namespace tonvel_base
