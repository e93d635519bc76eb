/*
 * Pins down the JSON layer the assistant relies on: what JSONValue::parse accepts and refuses, how
 * values are read and compared, how write_json and text() format numbers, escape strings and order
 * keys, and how repair_utf8 replaces broken UTF-8. A round-trip test ties writer and reader
 * together, so a change to either must keep written text readable back to an equal value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tonvel_ui/core/json_value.hpp"
#include "tonvel_ui/core/utf8_repair.hpp"
#include "assistant_test_support.hpp"

namespace tonvel_ui::core {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Parsing takes any single value at the top level and reads every number as a double. A repeated
// key keeps its last value, so "a" ends as [2]. Trailing text, a trailing comma, empty input and a
// string that is not UTF-8 all give an empty optional.
TEST(JSONValueParse, ScalarsAtTheTopAndRefusals) {
  struct Case {
    const char* text;
    std::optional<JSONValue> value;
  };
  const Case cases[] = {
      {"true", JSONValue(true)},
      {"1", JSONValue(1.0)},
      {"\"x\"", JSONValue("x")},
      {"null", JSONValue()},
      {"-0", JSONValue(-0.0)},
      {"18446744073709551615", JSONValue(18446744073709551615.0)},  // unsigned, through a double
      {"[1,\"a\",[false]]", JSONValue(Array{1, "a", Array{false}})},
      {"{\"b\":{\"c\":null}}", JSONValue(Object{{"b", Object{{"c", nullptr}}}})},
      {"{\"a\":1,\"b\":true,\"a\":[2]}", JSONValue(Object{{"a", Array{2}}, {"b", true}})},  // the last of a key
      {"{", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"[1,]", std::nullopt},
      {"\"\xC3\"", std::nullopt},  // a string that is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(JSONValue::parse(c.text), c.value) << c.text;
}

// A parsed number and a parsed boolean stay apart: each typed accessor gives an empty optional for
// the other kind, and the two values compare unequal.
TEST(JSONValueParse, BooleansStayBooleansAndNumbersStayNumbers) {
  const auto one = JSONValue::parse("1");
  const auto yes = JSONValue::parse("true");
  ASSERT_TRUE(one && yes);
  EXPECT_EQ(one->number_value(), 1.0);
  EXPECT_FALSE(one->bool_value());
  EXPECT_EQ(yes->bool_value(), true);
  EXPECT_FALSE(yes->number_value());
  EXPECT_NE(*one, *yes);
}

// kMaxJSONDepth is the deepest nesting accepted, and one more level fails. 200000 levels must also
// fail cleanly rather than crash, so the depth limit has to stop parsing before the nesting goes
// that deep.
TEST(JSONValueParse, NestingIsBounded) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JSONValue::parse(nested(kMaxJSONDepth)));
  EXPECT_FALSE(JSONValue::parse(nested(kMaxJSONDepth + 1)));
  // Far deeper than any stack would take recursively.
  EXPECT_FALSE(JSONValue::parse(nested(200000)));
}

// member looks up keys only on objects and gives nullptr for a missing key or for any other kind
// of value. The typed accessors give empty optionals on a kind mismatch instead of converting.
TEST(JSONValueAccess, MembersOnlyOfObjects) {
  const JSONValue object = Object{{"a", "x"}};
  EXPECT_EQ(object.member("a")->string_value(), "x");
  EXPECT_EQ(object.member("b"), nullptr);
  EXPECT_EQ(JSONValue(Array{"a"}).member("a"), nullptr);
  EXPECT_EQ(JSONValue("a").member("a"), nullptr);
  EXPECT_FALSE(JSONValue(1).string_value());
  EXPECT_FALSE(JSONValue("1").number_value());
}

// Equality ignores how a number was built and the key order of an object. It keeps array order,
// and it tells null apart from both false and the empty string.
TEST(JSONValueEquality, ByValue) {
  EXPECT_EQ(JSONValue(1), JSONValue(1.0));
  EXPECT_EQ(JSONValue(Object{{"a", 1}, {"b", 2}}), *JSONValue::parse("{\"b\":2.0,\"a\":1}"));
  EXPECT_NE(JSONValue(Array{1, 2}), JSONValue(Array{2, 1}));
  EXPECT_NE(JSONValue(), JSONValue(false));
  EXPECT_NE(JSONValue(""), JSONValue());
}

// Whole numbers below 1e15 print without a decimal point, and negative zero prints as 0. From 1e15
// up, and for small fractions such as 1e-7, the text switches to exponent form with a signed
// exponent of at least two digits.
TEST(JSONWriter, NumbersText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3.0, "3"},
      {2.5, "2.5"},
      {-0.0, "0"},
      {-7.0, "-7"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1e+15"},
      {-1e15, "-1e+15"},
      {1e300, "1e+300"},
      {0.1, "0.1"},
      {1e-7, "1e-07"},
      {123456789.125, "123456789.125"},
  };
  for (const Case& c : cases) EXPECT_EQ(JSONValue(c.value).text(), c.text) << c.value;
}

// A NaN or an infinity anywhere, even inside an array inside an object, fails the whole write.
TEST(JSONWriter, NonFiniteNumbersFailTheWrite) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    const JSONValue nested = Object{{"a", Array{1, bad}}};
    const auto written = write_json(nested);
    ASSERT_FALSE(written);
    // The failure carries the shared kJSONWriteErrorText, which failure_description passes through
    // unchanged.
    EXPECT_EQ(written.error().text, kJSONWriteErrorText);
    // The text of the value is "null" as a whole, never a partial document.
    EXPECT_EQ(nested.text(), "null");
  }
}

// Output is compact with no spaces, object keys are sorted, and "/" is written as "\/".
TEST(JSONWriter, CompactSortedEscaped) {
  const JSONValue value = Object{{"b", 1}, {"a", "x/y"}};
  EXPECT_EQ(value.text(), "{\"a\":\"x\\/y\",\"b\":1}");

  // Keys sort by their UTF-8 bytes at every level: "Z" < "a" < "é".
  const JSONValue keys = Object{{"\xC3\xA9", 1}, {"a", Object{{"y", 1}, {"x", 2}}}, {"Z", Array{}}};
  EXPECT_EQ(keys.text(), "{\"Z\":[],\"a\":{\"x\":2,\"y\":1},\"\xC3\xA9\":1}");

  struct Case {
    std::string in;
    std::string out;
  };
  const Case strings[] = {
      {"quote \" back \\ slash /", "\"quote \\\" back \\\\ slash \\/\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\x7F\""},
      {std::string("nul\0end", 7), "\"nul\\u0000end\""},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xE2\x80\xA8", "\"caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xE2\x80\xA8\""},  // raw
      {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\""},  // repaired, never sent ill-formed
  };
  for (const Case& c : strings) EXPECT_EQ(JSONValue(c.in).text(), c.out);
}

// The value covers null, both booleans, a fraction, a negative integer, a multibyte string, an
// empty object and an empty string, so each writer branch must produce text the parser reads back
// equal.
TEST(JSONWriter, RoundTripsThroughTheReader) {
  const JSONValue value =
      Object{{"list", Array{nullptr, true, false, 0.5, -12, "\xF0\x9F\x8E\xB5/"}}, {"o", Object{}}, {"s", ""}};
  EXPECT_EQ(JSONValue::parse(value.text()), value);
}

// Each maximal prefix of a valid sequence that is cut short becomes one replacement r. When the
// byte after a lead already rules the sequence out, the lead and each following continuation are
// replaced one by one, so a four-byte run past the range yields four.
TEST(Utf8Repair, OneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"\xE2\x82", r},                      // a three-byte character cut after two
      {"\xE2\x82" "A", r + "A"},
      {"\xF0\x9F\x8E", r},                  // a four-byte one cut after three
      {"\xC0\xAF", r + r},                  // an overlong lead is one part, its tail another
      {"\xED\xA0\x80", r + r + r},          // a surrogate: ED then two stray continuations
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\x80", r + r},
      {"\xFF", r},
  };
  for (const Case& c : cases) EXPECT_EQ(repair_utf8(c.in), c.out);
}

}  // namespace
}  // namespace tonvel_ui::core
