/*
 * Tests Version::parse and compare and the Requirement type. It covers the version grammar and its
 * error texts, precedence order including pre-release tags, and the five requirement forms and how
 * each matches. Requirement::parse reports the version messages, quoting only the text after the
 * operator.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tonvel_pkg/semver.hpp"

namespace tonvel_pkg {
namespace {

// Parses text that must be valid. On failure the expectation fails and a default Version is
// returned, so the test continues.
Version v(std::string_view text) {
  std::expected<Version, std::string> r = Version::parse(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
  return r.value_or(Version{});
}

TEST(VersionParse, ErrorsQuoteTheWholeText) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // "00" is refused as a number. "01.2.3-" reports the tag, not the number, so the tag is checked
  // first. "+build" is not special: with no other dot it makes the third number bad, and with ".5"
  // it makes four parts. Surrounding spaces are not trimmed. 18446744073709551616 is 2 to the
  // 64th, one past the 64-bit maximum.
  const Case cases[] = {
      {"00.1.0", "'00.1.0' is not a version (bad number '00')"},
      {"1.2", "'1.2' is not a version (expected MAJOR.MINOR.PATCH)"},
      {"1.2.3.4", "'1.2.3.4' is not a version (expected MAJOR.MINOR.PATCH)"},
      {"1.2.x", "'1.2.x' is not a version (bad number 'x')"},
      {"1..2", "'1..2' is not a version (bad number '')"},
      {"18446744073709551616.0.0", "'18446744073709551616.0.0' is not a version (number too large)"},
      {"1.2.3-", "'1.2.3-' has an invalid pre-release tag"},
      {"1.2.3-a_b", "'1.2.3-a_b' has an invalid pre-release tag"},
      {"01.2.3-", "'01.2.3-' has an invalid pre-release tag"},
      {"1.2.3+build", "'1.2.3+build' is not a version (bad number '3+build')"},
      {"1.2.3+build.5", "'1.2.3+build.5' is not a version (expected MAJOR.MINOR.PATCH)"},
      {" 1.2.3", "' 1.2.3' is not a version (bad number ' 1')"},
      {"", "'' is not a version (expected MAJOR.MINOR.PATCH)"},
  };
  for (const Case& c : cases) {
    std::expected<Version, std::string> r = Version::parse(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(VersionParse, ValidFormsRoundTrip) {
  // text() reproduces each input exactly. 18446744073709551615 is the largest 64-bit value, and a
  // hyphen inside a tag is kept as part of it.
  for (std::string_view text : {"0.0.0", "18446744073709551615.0.0", "1.2.3-alpha-1", "1.0.0-alpha..1"}) {
    EXPECT_EQ(v(text).text(), text);
  }
  EXPECT_EQ(v("1.2.3-alpha-1").pre, "alpha-1");
}

TEST(VersionOrder, FollowsTheTable) {
  const std::vector<std::string_view> ascending = {
      "1.0.0-alpha",  "1.0.0-alpha.1",  "1.0.0-alpha.9", "1.0.0-alpha.10", "1.0.0-alpha.beta",
      "1.0.0-alpha.x", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
      "1.0.1",        "1.1.0",          "2.0.0"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(compare(v(ascending[i]), v(ascending[j])), i <=> j) << ascending[i] << " vs " << ascending[j];
    }
  }
}

TEST(VersionOrder, LeadingZerosOrderAsNumbersButAreNotEqual) {
  // compare treats "01" and "1" as equal, but == does not, so equality is stricter than
  // precedence.
  EXPECT_EQ(compare(v("1.0.0-01"), v("1.0.0-1")), std::strong_ordering::equal);
  EXPECT_NE(v("1.0.0-01"), v("1.0.0-1"));
  // Too large for 64 bits: compared as text, after every number.
  EXPECT_EQ(compare(v("1.0.0-99999999999999999999"), v("1.0.0-5")), std::strong_ordering::greater);
}

TEST(Requirement, ParsesTheFiveForms) {
  struct Case {
    std::string_view text;
    Requirement::Form form;
    std::string_view written;
  };
  // Surrounding whitespace, including U+00A0, is trimmed, and a space may follow ">=". A bare
  // version and one with "=" are both Exact and written without the sign.
  const Case cases[] = {
      {"*", Requirement::Form::Any, "*"},
      {" \t* ", Requirement::Form::Any, "*"},
      {"1.0.0", Requirement::Form::Exact, "1.0.0"},
      {"=1.0.0", Requirement::Form::Exact, "1.0.0"},
      {" 1.0.0\u00A0", Requirement::Form::Exact, "1.0.0"},
      {"^1.2.3", Requirement::Form::Caret, "^1.2.3"},
      {"~1.2.3", Requirement::Form::Tilde, "~1.2.3"},
      {">= 1.2.3", Requirement::Form::AtLeast, ">=1.2.3"},
  };
  for (const Case& c : cases) {
    std::expected<Requirement, std::string> r = Requirement::parse(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->form(), c.form) << c.text;
    EXPECT_EQ(r->text(), c.written);
  }
  EXPECT_EQ(*Requirement::parse("1.0.0"), *Requirement::parse("=1.0.0"));
}

TEST(Requirement, ErrorsAreTheVersionMessages) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // "^ 1.2.3" keeps its space, which then breaks the first number. "   " trims to an empty
  // version. ">" alone is not an operator, so ">1.0.0" is read as a version.
  const Case cases[] = {
      {"^1.2", "'1.2' is not a version (expected MAJOR.MINOR.PATCH)"},
      {"^ 1.2.3", "' 1.2.3' is not a version (bad number ' 1')"},
      {"   ", "'' is not a version (expected MAJOR.MINOR.PATCH)"},
      {"^", "'' is not a version (expected MAJOR.MINOR.PATCH)"},
      {">1.0.0", "'>1.0.0' is not a version (bad number '>1')"},
      {"1.x", "'1.x' is not a version (expected MAJOR.MINOR.PATCH)"},
  };
  for (const Case& c : cases) {
    std::expected<Requirement, std::string> r = Requirement::parse(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error);
  }
}

// "*" and ">=" never match a pre-release. A caret allows up to the next major, or the next minor
// when the major is 0, or only that patch for 0.0.x. A tagged caret admits later tags of the same
// version. A tilde allows up to the next minor, even for 0.0.x. An exact tagged requirement
// matches only identical text.
TEST(Requirement, Matching) {
  struct Case {
    std::string_view requirement;
    std::string_view version;
    bool matches;
  };
  const Case cases[] = {
      {"*", "5.0.0", true},
      {"*", "5.0.0-beta", false},
      {"1.0.0-1", "1.0.0-01", false},
      {"1.0.0", "1.0.0", true},
      {"1.0.0", "1.0.1", false},
      {"^1.2.3", "1.2.3", true},
      {"^1.2.3", "1.9.0", true},
      {"^1.2.3", "2.0.0", false},
      {"^1.2.3", "1.2.2", false},
      {"^0.2.3", "0.2.9", true},
      {"^0.2.3", "0.3.0", false},
      {"^0.2.3", "1.0.0", false},
      {"^0.0.3", "0.0.3", true},
      {"^0.0.3", "0.0.4", false},
      {"^0.0.3-alpha", "0.0.3-beta", true},
      {"^0.0.3-beta", "0.0.3-alpha", false},
      {"^1.0.0", "1.1.0-beta", false},
      {"^1.1.0-alpha", "1.1.0-beta", true},
      {"~1.2.3", "1.2.9", true},
      {"~1.2.3", "1.3.0", false},
      {"~0.0.3", "0.0.9", true},
      {"~0.0.3", "0.1.0", false},
      {">=1.0.0", "7.0.0", true},
      {">=1.0.0", "7.0.0-rc.1", false},
      {">=1.0.0", "0.9.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Requirement::parse(c.requirement)->matches(v(c.version)), c.matches)
        << c.requirement << " against " << c.version;
  }
}

}  // namespace
}  // namespace tonvel_pkg
