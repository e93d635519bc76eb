/*
 * Tests small text and number helpers. UTF-8 decoding, encoding and whole-text validation and
 * repair are checked first. Then come the escaping of control characters for terminal display and
 * several spellings of a double for expressions, JSON, messages and printf-like forms. The last
 * tests cover saturating float-to-integer casts and a clamp that throws InternalFault on inverted
 * bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_base/shown_text.hpp"
#include "tonvel_base/utf8.hpp"

namespace {

using namespace tonvel_base;

// Any invalid start yields the replacement character with length 1, even for a truncated four-byte
// prefix, so a caller resumes at the next byte.
TEST(Utf8, DecodesValidAndRejectsInvalid) {
  struct Case {
    std::string bytes;
    char32_t cp;
    uint32_t length;
    bool valid;
  };
  const Case cases[] = {
      {"a", U'a', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x8E\xB5", 0x1F3B5, 4, true},
      {"\x80", kReplacementChar, 1, false},          // lone continuation
      {"\xC0\x80", kReplacementChar, 1, false},      // overlong
      {"\xE0\x80\x80", kReplacementChar, 1, false},  // overlong
      {"\xED\xA0\x80", kReplacementChar, 1, false},  // surrogate D800
      {"\xF4\x90\x80\x80", kReplacementChar, 1, false},  // above 10FFFF
      {"\xF0\x9F\x8E", kReplacementChar, 1, false},  // truncated
      {"\xC3(", kReplacementChar, 1, false},         // bad continuation
      {"\xFF", kReplacementChar, 1, false},
  };
  for (const auto& c : cases) {
    auto d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.cp, c.cp);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.valid, c.valid);
  }
}

// Code points at each boundary between encoded lengths, plus the maximum 0x10FFFF, must decode
// back to themselves with the same byte count.
TEST(Utf8, EncodeRoundTrips) {
  for (char32_t cp : {U'a', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                      char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string s;
    append_utf8(s, cp);
    auto d = decode_utf8(s, 0);
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.cp, cp);
    EXPECT_EQ(d.length, s.size());
  }
  // 'a', é and the lone 0xFF byte count as one character each: 3.
  EXPECT_EQ(count_chars("a\xC3\xA9\xFF"), 3u);
  // U+3000 and U+0085 count as white space; the zero-width U+200B does not.
  EXPECT_TRUE(is_unicode_white_space(0x3000));
  EXPECT_TRUE(is_unicode_white_space(0x85));
  EXPECT_FALSE(is_unicode_white_space(0x200B));
}

TEST(Utf8, ValidatesAndReplacesWholeTexts) {
  EXPECT_TRUE(valid_utf8(""));
  EXPECT_TRUE(valid_utf8("plain \xc3\xa9 \xf0\x9f\x8e\xb5"));
  for (std::string_view bad : {"\xff", "ab\xc3", "\xc0\x80", "\xed\xa0\x80", "x\x80y"}) {
    EXPECT_FALSE(valid_utf8(bad)) << bad;
  }
  // Each invalid byte becomes the three bytes of U+FFFD; valid sequences are kept.
  EXPECT_EQ(replace_invalid_utf8("a\xff" "b\xc3\xa9"), "a\xef\xbf\xbd" "b\xc3\xa9");
  EXPECT_EQ(replace_invalid_utf8("\xc3"), "\xef\xbf\xbd");
}

// Outside text on a terminal: what could act on it is escaped, the rest
// (line structure included) is kept.
TEST(ShownText, EscapesControlCharacters) {
  const struct {
    std::string_view raw;
    std::string_view shown;
  } cases[] = {
      {"\x1b]0;owned\x07" "after", "\\u{1b}]0;owned\\u{7}after"},  // retitling the window
      {"\x1b[2J", "\\u{1b}[2J"},                                  // clearing the screen
      {std::string_view("a\0b", 3), "a\\u{0}b"},
      {"over\rwrite", "over\\u{d}write"},
      {"\x7f \xc2\x9b", "\\u{7f} \\u{9b}"},  // DEL and a C1 control
      {"line 1\r\nline 2\n\tindented", "line 1\r\nline 2\n\tindented"},
      {"\xc3\xa9 \xff", "\xc3\xa9 \xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_text(c.raw), c.shown) << c.raw;
  std::string out;
  // The return value counts characters appended, not bytes: six for the escape, and one for é,
  // which takes two bytes.
  EXPECT_EQ(append_shown(out, U'\x1b'), 6u);
  EXPECT_EQ(append_shown(out, U'\u00e9'), 1u);
  EXPECT_EQ(out, "\\u{1b}\xc3\xa9");
}

// The expr spelling always has a point and never an exponent. The JSON spelling switches to an
// exponent for 1e22 and writes null for non-finite values. The message spelling drops a trailing
// ".0".
TEST(NumberText, Spellings) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v;
    const char* expr;
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {1.0, "1.0", "1.0", "1"},
      {0.25, "0.25", "0.25", "0.25"},
      {1200.0, "1200.0", "1200.0", "1200"},
      {1000.5, "1000.5", "1000.5", "1000.5"},
      {-0.0, "-0.0", "-0.0", "-0"},
      {1e22, "10000000000000000000000.0", "1e+22", "10000000000000000000000"},
      {0.1, "0.1", "0.1", "0.1"},
      {1e23, "100000000000000000000000.0", "1e+23", "100000000000000000000000"},
      {-1.5e-7, "-0.00000015", "-1.5e-07", "-0.00000015"},
      {123.456, "123.456", "123.456", "123.456"},

      {inf, "inf", "null", "inf"},
      {-inf, "-inf", "null", "-inf"},
      {nan, "NaN", "null", "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expr_number_text(c.v), c.expr);
    EXPECT_EQ(json_number_text(c.v), c.json);
    EXPECT_EQ(message_number_text(c.v), c.message);
  }
  // The smallest double written out: 323 zeros after the point, then 5.
  EXPECT_EQ(expr_number_text(5e-324), "0." + std::string(323, '0') + "5");
  // json_float_text uses the float's own shortest digits, so 0.8f gives "0.8".
  EXPECT_EQ(json_float_text(0.8f), "0.8");
  EXPECT_EQ(json_float_text(1.0f), "1.0");
  EXPECT_EQ(json_float_text(std::nanf("")), "null");
}

// The forms of std::to_chars and printf: shortest (no ".0"), "%.Nf", "%.Ng".
TEST(NumberText, ShortestFixedAndGeneralForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v;
    const char* shortest;
    const char* fixed2;
    const char* general4;
  };
  // With four significant digits, 9999.5 rounds up to 10000 and becomes "1e+04"; 12345 keeps 1.234
  // by ties to even. NaN is "NaN" in the shortest form but "nan" in the printf forms, whatever its
  // sign.
  const Case cases[] = {
      {3.0, "3", "3.00", "3"},
      {2.5, "2.5", "2.50", "2.5"},
      {-0.0, "-0", "-0.00", "-0"},
      {1e15, "1e+15", "1000000000000000.00", "1e+15"},
      {1234567890123456.0, "1234567890123456", "1234567890123456.00", "1.235e+15"},
      {1e-7, "1e-07", "0.00", "1e-07"},
      {1.0 / 3.0, "0.3333333333333333", "0.33", "0.3333"},
      {0.125, "0.125", "0.12", "0.125"},  // ties to even, as printf
      {12345, "12345", "12345.00", "1.234e+04"},
      {9999.5, "9999.5", "9999.50", "1e+04"},
      {inf, "inf", "inf", "inf"},
      {-inf, "-inf", "-inf", "-inf"},
      {nan, "NaN", "nan", "nan"},
      {-nan, "NaN", "nan", "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_number_text(c.v), c.shortest) << c.v;
    EXPECT_EQ(fixed_number_text(c.v, 2), c.fixed2) << c.v;
    EXPECT_EQ(general_number_text(c.v, 4), c.general4) << c.v;
  }
  // The sign flag puts "+" on zero, infinity and NaN.
  EXPECT_EQ(fixed_number_text(0.0, 1, true), "+0.0");
  EXPECT_EQ(fixed_number_text(-6.02, 1, true), "-6.0");
  EXPECT_EQ(fixed_number_text(inf, 1, true), "+inf");
  EXPECT_EQ(fixed_number_text(nan, 1, true), "+nan");
  // 1e308 has 309 integer digits, plus a point and three decimals: 313 characters.
  EXPECT_EQ(fixed_number_text(1e308, 3).size(), 309u + 4u);
  EXPECT_EQ(general_number_text(123456, 6), "123456");
  EXPECT_EQ(general_number_text(1234567, 6), "1.23457e+06");
  // A precision of 0 is treated as one significant digit.
  EXPECT_EQ(general_number_text(0.5, 0), "0.5");  // at least one digit
}

// NaN maps to 0, infinities and out-of-range values clamp to the target's limits, and in-range
// values truncate toward zero (-2.7 gives -2). 1.8446744073709552e19 is 2^64 as a double, so it
// clamps to UINT64_MAX.
TEST(Saturate, CastsAreAlwaysDefined) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturating_cast<int64_t>(std::nan("")), 0);
  EXPECT_EQ(saturating_cast<int64_t>(inf), INT64_MAX);
  EXPECT_EQ(saturating_cast<int64_t>(-inf), INT64_MIN);
  EXPECT_EQ(saturating_cast<int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(saturating_cast<int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(saturating_cast<uint32_t>(-1.0), 0u);
  EXPECT_EQ(saturating_cast<uint32_t>(4294967296.0), UINT32_MAX);
  EXPECT_EQ(saturating_cast<uint32_t>(4294967295.0), UINT32_MAX);
  EXPECT_EQ(saturating_cast<int32_t>(-2.7), -2);
  EXPECT_EQ(saturating_cast<uint8_t>(300.0f), 255);
  EXPECT_EQ(saturating_cast<uint64_t>(1.8446744073709552e19), UINT64_MAX);
}

// A NaN passes through clamp unchanged, while a lower bound above the upper bound throws
// InternalFault.
TEST(Fault, ClampRefusesInvertedBounds) {
  EXPECT_EQ(clamp(5, 0, 3), 3);
  EXPECT_EQ(clamp(-1, 0, 3), 0);
  EXPECT_TRUE(std::isnan(clamp(std::nan(""), 0.0, 1.0)));
  EXPECT_THROW(clamp(1, 3, 0), InternalFault);
}

}  // namespace
