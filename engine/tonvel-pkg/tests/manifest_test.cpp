/*
 * Tests Manifest::parse and valid_name. Parsing fills defaults for the optional fields, and within
 * dependencies a later duplicate key replaces an earlier one. Reader errors end with a 1-based
 * line and column. The validation checks run in a fixed order, so the first failing check decides
 * the message. Every failure comes back as the error side of std::expected, prefixed with
 * "package.json: ".
 */
#include <gtest/gtest.h>

#include "tonvel_pkg/manifest.hpp"

namespace tonvel_pkg {
namespace {

// Returns the error for text that must fail. If parsing succeeds, the expectation fails and an
// empty string is returned, so the caller's comparison or starts_with check fails as well.
std::string error_of(std::string_view text) {
  std::expected<Manifest, std::string> m = Manifest::parse(text);
  EXPECT_FALSE(m.has_value()) << text;
  return m ? std::string() : m.error();
}

TEST(Manifest, MinimalTakesDefaults) {
  std::expected<Manifest, std::string> m =
      Manifest::parse(R"({"name":"chords","version":"1.2.0","license":"MIT","homepage":"x"})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->name, "chords");
  EXPECT_EQ(m->description, "");
  EXPECT_TRUE(m->authors.empty());
  EXPECT_EQ(m->tonvel, "0.1");
  EXPECT_TRUE(m->dependencies.empty());
}

// "scales" appears twice in the dependencies object. The size of 2 and the value "~0.4.0" show
// that the later entry wins, unlike a repeated top-level field, which is an error. begin() being
// "arp" shows that dependencies iterate in key order, not text order.
TEST(Manifest, FullFormAndRepeatedDependencyKeepsTheLast) {
  std::expected<Manifest, std::string> m = Manifest::parse(R"({
    "dependencies": {"scales": "^0.3.0", "arp": "*", "scales": "~0.4.0"},
    "authors": ["one author"], "tonvel": "0.2", "description": "Chord shapes",
    "name": "chords", "version": "1.0.0-beta.1", "license": "MIT"})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->authors, std::vector<std::string>{"one author"});
  EXPECT_EQ(m->tonvel, "0.2");
  ASSERT_EQ(m->dependencies.size(), 2u);
  EXPECT_EQ(m->dependencies.begin()->first, "arp");
  EXPECT_EQ(m->dependencies.at("scales"), "~0.4.0");
}

TEST(Manifest, ReaderErrorsCarryTheirPosition) {
  EXPECT_EQ(error_of("{\"name\":\"a\",\n\"version\":\"1.0.0\"\n}"),
            "package.json: missing field `license` at line 3 column 1");
  EXPECT_EQ(error_of("{\"name\":\"a\",\"name\":\"b\"}"),
            "package.json: duplicate field `name` at line 1 column 18");
  EXPECT_EQ(error_of(R"({"name":"a","version":"1.0.0","license":"MIT","description":null})"),
            "package.json: invalid type: null, expected a string at line 1 column 64");
  EXPECT_TRUE(error_of("{\"name\":").starts_with("package.json: EOF while parsing a value at line 1"));
}

// The first case breaks the name, version and license at once, but only the name is reported, so
// the name is checked first. The second case shows the version is checked before the license. A
// license of only spaces counts as missing. The dependency 'std' is reported even though "zz" also
// has a malformed requirement. A requirement error is prefixed with the dependency name and quotes
// the version without its caret.
TEST(Manifest, ValidationOrderAndMessages) {
  struct Case {
    std::string_view json;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"name":"Chords","version":"1","license":""})",
       "package.json: 'Chords' is not a valid package name (lower-case letters, digits and _, "
       "starting with a letter; not 'std' or 'src')"},
      {R"({"name":"a","version":"1.0","license":""})",
       "package.json: '1.0' is not a version (expected MAJOR.MINOR.PATCH)"},
      {R"({"name":"a","version":"1.0.0","license":"   "})", "package.json: a license is required"},
      {R"({"name":"a","version":"1.0.0","license":"MIT","dependencies":{"zz":"^1.2","std":"*"}})",
       "package.json: dependency 'std' is not a valid package name"},
      {R"({"name":"a","version":"1.0.0","license":"MIT","dependencies":{"a":"*"}})",
       "package.json: a package cannot depend on itself"},
      {R"({"name":"a","version":"1.0.0","license":"MIT","dependencies":{"scales":"^1.2"}})",
       "package.json: dependency 'scales': '1.2' is not a version (expected MAJOR.MINOR.PATCH)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.json), c.error);
}

// Forty 'a' characters pass and forty-one fail. A name must start with a lower-case letter. Only
// the exact words std and src are refused, so "stdlib" and "srcs" are accepted.
TEST(ValidName, Table) {
  const std::string forty(40, 'a');
  for (std::string_view ok : {"a", "a_1", "stdlib", "srcs"}) EXPECT_TRUE(valid_name(ok)) << ok;
  EXPECT_TRUE(valid_name(forty));
  EXPECT_FALSE(valid_name(forty + "a"));
  for (std::string_view bad : {"", "Chords", "9lives", "_x", "my-lib", "std", "src"}) {
    EXPECT_FALSE(valid_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace tonvel_pkg
