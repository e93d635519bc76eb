/*
 * Tests the JSON reading layer: parsing text into a JsonDocument, the typed readers that turn one
 * node into a number, boolean, string or sequence, and read_record, which fills a struct from a
 * constexpr table of fields under a RecordRules set. Every failure is checked as an exact message
 * string. "invalid type" means the JSON kind is wrong, and "invalid value" means the kind is right
 * but the number does not fit. The found-value text inside each message comes from
 * json_found_text, so the FoundValueTexts cases pin the wording that every later error message
 * reuses.
 */
#include "tonvel_base/json_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tonvel_base {
namespace {

// Returns the parsed document. If parsing fails, it records a test failure and returns a parsed
// "null" document instead, so one bad input fails its own assertions rather than dereferencing an
// empty result. error() is only read on the failing branch.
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

// read_f64 takes integers, including ones beyond 64 bits. read_f32 turns overflow into a signed
// infinity rather than an error.
TEST(JsonRead, TypedReaders) {
  auto err = [](auto r) { return r ? std::string("ok") : r.error(); };
  // The i64 bounds are exact: -2^63 is read, and 2^63, one past the maximum, is a value error.
  EXPECT_EQ(*read_i64(parse("-9223372036854775808").root()), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(err(read_i64(parse("9223372036854775808").root())),
            "invalid value: integer `9223372036854775808`, expected i64");
  // A whole float is still the wrong type for read_i64; only read_whole_i64 accepts it.
  EXPECT_EQ(err(read_i64(parse("1.0").root())), "invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(*read_u32(parse("4294967295").root()), 4294967295u);
  EXPECT_EQ(err(read_u32(parse("4294967296").root())),
            "invalid value: integer `4294967296`, expected u32");
  // A negative integer has the right kind for u32, so it is a value error, not a type error.
  EXPECT_EQ(err(read_u32(parse("-1").root())), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(err(read_u32(parse("\"1\"").root())), R"(invalid type: string "1", expected u32)");
  // Beyond 64 bits: out of range like any other integer, not a float.
  EXPECT_EQ(err(read_i64(parse("18446744073709551616").root())),
            "invalid value: integer `18446744073709551616`, expected i64");
  EXPECT_EQ(err(read_i64(parse("-9223372036854775809").root())),
            "invalid value: integer `-9223372036854775809`, expected i64");
  EXPECT_EQ(err(read_u32(parse("123456789012345678901234567890").root())),
            "invalid value: integer `123456789012345678901234567890`, expected u32");
  // 1e20 fits in no 64-bit integer, yet read_f64 accepts it as the double 1e20.
  EXPECT_EQ(*read_f64(parse("100000000000000000000").root()), 1e20);
  EXPECT_EQ(*read_f64(parse("3").root()), 3.0);
  EXPECT_EQ(*read_f64(parse("-3").root()), -3.0);
  EXPECT_EQ(err(read_f64(parse("null").root())), "invalid type: null, expected f64");
  EXPECT_EQ(*read_f32(parse("0.8").root()), 0.8f);
  EXPECT_EQ(*read_f32(parse("1e300").root()), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*read_f32(parse("-1e300").root()), -std::numeric_limits<float>::infinity());
  // 3.4028235e38 rounds to float's largest finite value, not to infinity.
  EXPECT_EQ(*read_f32(parse("3.4028235e38").root()), std::numeric_limits<float>::max());
  EXPECT_EQ(err(read_f32(parse("true").root())), "invalid type: boolean `true`, expected f32");
  EXPECT_EQ(err(read_bool(parse("1").root())), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(err(read_string(parse("{}").root())), "invalid type: map, expected a string");
  EXPECT_EQ(err(read_sequence(parse("{}").root())), "invalid type: map, expected a sequence");
}

// Parsing rejects a missing value, trailing content after the root, and invalid UTF-8 inside a
// string.
TEST(JsonRead, SyntaxErrorsAndDeepNesting) {
  EXPECT_FALSE(JsonDocument::parse("{\"a\": }"));
  EXPECT_FALSE(JsonDocument::parse("[1] 2"));
  EXPECT_FALSE(JsonDocument::parse("\"\xff\""));
  auto e = JsonDocument::parse("");
  ASSERT_FALSE(e);
  // The failure text must not carry the "[json.exception" marker.
  EXPECT_EQ(e.error().find("[json.exception"), std::string::npos) << e.error();
  // A deeply nested value is built and freed without recursion.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // 200000 opening and 200000 closing brackets must parse and be freed.
  EXPECT_TRUE(JsonDocument::parse(deep));
}

// children() keeps both members with the same key, in document order.
TEST(JsonRead, DuplicateKeysAreKept) {
  JsonDocument doc = parse(R"({"a": 1, "a": 2})");
  auto members = doc.root().children();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].key(), "a");
  EXPECT_EQ(members[1].node().unsigned_integer, 2u);
}

// Integral floats read as integers where the rules allow them; anything
// with a fraction or out of range is still refused.
TEST(JsonRead, WholeNumberReaders) {
  auto err = [](auto r) { return r ? std::string("ok") : r.error(); };
  EXPECT_EQ(*read_whole_i64(parse("2.0").root()), 2);
  EXPECT_EQ(*read_whole_i64(parse("-3e2").root()), -300);
  // -2^63 is exactly a double, so it converts without loss.
  EXPECT_EQ(*read_whole_i64(parse("-9223372036854775808.0").root()), std::numeric_limits<std::int64_t>::min());
  // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, so it is the top whole
  // float that fits in i64.
  EXPECT_EQ(*read_whole_i64(parse("9223372036854774784.0").root()), 9223372036854774784);
  EXPECT_EQ(*read_whole_i64(parse("7").root()), 7);
  // 2^63 is out of range. The message shows the double's shortest digits padded with zeros, not
  // the text as written.
  EXPECT_EQ(err(read_whole_i64(parse("9223372036854775808.0").root())),
            "invalid value: floating point `9223372036854776000.0`, expected i64");
  // A fraction is a value error here, because floats are an accepted kind.
  EXPECT_EQ(err(read_whole_i64(parse("2.5").root())), "invalid value: floating point `2.5`, expected i64");
  EXPECT_EQ(err(read_whole_i64(parse("9223372036854775808").root())),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(err(read_whole_i64(parse("true").root())), "invalid type: boolean `true`, expected i64");
  EXPECT_EQ(*read_whole_u32(parse("4294967295.0").root()), 4294967295u);
  // Negative zero is whole and reads as 0.
  EXPECT_EQ(*read_whole_u32(parse("-0.0").root()), 0u);
  EXPECT_EQ(err(read_whole_u32(parse("4294967296.0").root())),
            "invalid value: floating point `4294967296.0`, expected u32");
  EXPECT_EQ(err(read_whole_u32(parse("-1.0").root())), "invalid value: floating point `-1.0`, expected u32");
  EXPECT_EQ(err(read_whole_u32(parse("-1").root())), "invalid value: integer `-1`, expected u32");
}

struct Point {
  std::string name;
  std::int64_t x = 0;
  bool hidden = false;
};

// RecordRules is a template argument so integer_reader can take it at compile time. The function
// returns the error text or "name x [hidden]", so both outcomes compare as plain strings.
template <RecordRules Rules>
std::string read_point(std::string_view json) {
  // name and x must be present; hidden falls back to its default of false when absent.
  static constexpr std::array<JsonField<Point>, 3> kFields{
      required_field<&Point::name, read_string>("name"),
      required_field<&Point::x, integer_reader<std::int64_t, Rules>()>("x"),
      defaulted_field<&Point::hidden, read_bool>("hidden"),
  };
  // "Point" is the name shown in "expected struct Point".
  auto p = read_record(parse(json).root(), "Point", kFields, Rules);
  if (!p) return p.error();
  return p->name + " " + std::to_string(p->x) + (p->hidden ? " hidden" : "");
}

// The engine's rules and a stricter-in-form, lenient-in-content set read
// the same table with different answers.
TEST(JsonRead, RecordRules) {
  // Under kStored, a repeated key does not fail, defaulted fields must still appear, and a whole
  // float such as 2.0 is read as an integer. The positional array form is refused.
  constexpr RecordRules kStored{.array_form = false,
                                .repeated_key_fails = false,
                                .defaulted_fields_required = true,
                                .integral_floats = true};
  // Tracing the table: the engine reads ["a", 1, true] positionally and treats a missing or null
  // hidden as false. It stops at the first badly typed value, even one whose key repeats later.
  // kStored takes the last value of a repeated key, so in the seventh row the "no" for hidden
  // causes no error. In the ninth row both sets report x's bad value before name's absence.
  struct Case {
    const char* json;
    const char* engine;
    const char* stored;
  } cases[] = {
      {R"({"name": "a", "x": 1, "hidden": true})", "a 1 hidden", "a 1 hidden"},
      {R"(["a", 1, true])", "a 1 hidden", "invalid type: sequence, expected struct Point"},
      {R"({"name": "a", "x": 1})", "a 1", "missing field `hidden`"},
      {R"({"name": "a", "x": 1, "hidden": null})", "a 1", "invalid type: null, expected a boolean"},
      {R"(["a", 1, null])", "a 1", "invalid type: sequence, expected struct Point"},
      {R"({"name": 5, "name": "b", "x": 1, "hidden": false})", "invalid type: integer `5`, expected a string", "b 1"},
      {R"({"name": "a", "x": 1, "hidden": "no", "x": 2, "hidden": true})", "invalid type: string \"no\", expected a boolean",
       "a 2 hidden"},
      {R"({"name": "a", "x": 2.0, "hidden": false})", "invalid type: floating point `2.0`, expected i64", "a 2"},
      {R"({"x": 2.5, "hidden": false})", "invalid type: floating point `2.5`, expected i64",
       "invalid value: floating point `2.5`, expected i64"},
      {R"({"x": 1, "x": 2})", "duplicate field `x`", "missing field `name`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_point<RecordRules{}>(c.json), c.engine) << c.json;
    EXPECT_EQ(read_point<kStored>(c.json), c.stored) << c.json;
  }
}

// Keys matched in their camelCase form: both spellings of a key name the
// field, and giving both is a repeat.
TEST(JsonRead, CamelCaseKeys) {
  // Both rule sets ignore keys that match no field, as the cases show.
  struct Mix {
    double default_mix = 0;
    std::string output_rate;
  };
  // output_rate is optional and stays empty when absent.
  static constexpr std::array<JsonField<Mix>, 2> kFields{
      required_field<&Mix::default_mix, read_f64>("default_mix"),
      optional_field<&Mix::output_rate, read_string>("output_rate"),
  };
  constexpr RecordRules kCamel{.camel_case_keys = true};
  // std::to_string prints the double with six decimals, so 0.5 shows as "0.500000".
  auto read = [](std::string_view json, RecordRules rules) -> std::string {
    auto m = read_record(parse(json).root(), "Mix", kFields, rules);
    if (!m) return m.error();
    return std::to_string(m->default_mix) + " " + m->output_rate;
  };
  // Under kCamel, "defaultMix" and "DEFAULT_MIX" both name default_mix. Giving both spellings, or
  // the variant spellings of the fifth row, counts as a duplicate. "_default_mix" and "defaultmix"
  // match in neither set.
  struct Case {
    const char* json;
    const char* engine;
    const char* camel;
  } cases[] = {
      {R"({"default_mix": 0.5, "output_rate": "audio"})", "0.500000 audio", "0.500000 audio"},
      {R"({"defaultMix": 0.5, "outputRate": "audio"})", "missing field `default_mix`", "0.500000 audio"},
      {R"({"DEFAULT_MIX": 0.5})", "missing field `default_mix`", "0.500000 "},
      {R"({"default_mix": 0.5, "defaultMix": 0.5})", "0.500000 ", "duplicate field `default_mix`"},
      {R"({"Default_mix": 1, "_default_mix": 2, "default_mix": 3})", "3.000000 ", "duplicate field `default_mix`"},
      {R"({"_default_mix": 2, "defaultmix": 3})", "missing field `default_mix`", "missing field `default_mix`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.json, RecordRules{}), c.engine) << c.json;
    EXPECT_EQ(read(c.json, kCamel), c.camel) << c.json;
  }
}

// Each underscore between words is dropped and the next letter is raised. An all-caps key is
// lowered first, and an existing camelCase key is unchanged. Leading and trailing underscores
// stay, a run of inner underscores collapses, and a digit after an underscore stays as it is.
TEST(JsonRead, CamelCaseOfKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"patch_nodes", "patchNodes"}, {"default_choice", "defaultChoice"}, {"constant_only", "constantOnly"},
      {"defaultMix", "defaultMix"},  {"Model", "Model"},                   {"OUTPUT_RATE", "outputRate"},
      {"_a_b_", "_aB_"},             {"a__b", "aB"},                       {"__", "__"},
      {"", ""},                      {"x_2d", "x2d"},
  };
  for (const auto& [key, camel] : cases) EXPECT_EQ(camel_from_snake(key), camel) << key;
}

}  // namespace
}  // namespace tonvel_base
