/*
 * Tests read_rational and write_rational. A rational is read from a two-element [num, den] array,
 * or from an object whose num and den fields may come in any order, with extra fields ignored. The
 * value is reduced and its sign moved to the numerator. Failures come back as the exact error
 * texts in the table. Writing produces the object form with num before den.
 */
#include "tonvel_ir/time/rational_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"

namespace tonvel_ir {
namespace {

// A parse failure is reported here and replaced by a null document, so the table keeps running and
// read_rational still gets a value to reject.
tonvel_base::JsonDocument parsed_json(std::string_view text) {
  auto doc = tonvel_base::JsonDocument::parse(text);
  EXPECT_TRUE(doc) << text << ": " << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : *tonvel_base::JsonDocument::parse("null");
}

TEST(RationalJson, ReadTable) {
  using time::Rational;
  struct Case {
    const char* json;
    const char* want;  // the rational's text, or the error
  } cases[] = {
      {"[3, 6]", "1/2"},
      {R"({"den": 4, "num": 1})", "1/4"},
      {R"({"num": 1, "den": -2, "other": [1, 2]})", "-1/2"},
      {"[1, -2]", "-1/2"},
      {"[1, 0]", "rational with a zero denominator or out of range"},
      {"[-9223372036854775808, -1]", "rational with a zero denominator or out of range"},
      {"[1]", "invalid length 1, expected struct Raw with 2 elements"},
      {"[]", "invalid length 0, expected struct Raw with 2 elements"},
      {"[1, 2, 3]", "invalid length 3, expected fewer elements in array"},
      {"[1.5, 2, 3]", "invalid type: floating point `1.5`, expected i64"},
      {R"({"den": 4})", "missing field `num`"},
      {R"({})", "missing field `num`"},
      {R"({"num": 4})", "missing field `den`"},
      {R"({"num": 1, "den": 2, "den": 3})", "duplicate field `den`"},
      {R"({"num": "1", "num": 2})", R"(invalid type: string "1", expected i64)"},
      {"\"1/2\"", R"(invalid type: string "1/2", expected struct Raw)"},
      {"0.5", "invalid type: floating point `0.5`, expected struct Raw"},
      {"[9223372036854775808, 1]",
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const Case& c : cases) {
    tonvel_base::JsonDocument doc = parsed_json(c.json);
    auto r = time::read_rational(doc.root());
    // A success is compared by its text, such as "1/2", and a failure by its message, so one
    // string covers both.
    EXPECT_EQ(r ? r->text() : r.error(), c.want) << c.json;
  }
}

TEST(RationalJson, WrittenAsObject) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  time::write_rational(w, time::Rational{-3, 4});
  EXPECT_EQ(out, R"({"num":-3,"den":4})");
}

}  // namespace
}  // namespace tonvel_ir
