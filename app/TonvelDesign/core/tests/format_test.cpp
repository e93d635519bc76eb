/*
 * Pins the exact text of the number formatters — decibels, times, frequencies, note names, byte
 * counts and microseconds — and of general_number_text, including ties, non-finite input and the
 * point where a unit changes. The last test switches the process numeric locale to one with a
 * decimal comma and then restores it.
 */
#include "tonvel_design/core/format.hpp"

#include "tonvel_base/number_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace fmt_ = tonvel_design::core::format;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct Case {
  double input;
  const char* text;
};

TEST(FormatDb, TableWithFloorMinus60AndOneDigit) {
  // Everything at or below the floor, and every non-finite value, prints as minus infinity; -59.99
  // is above the floor but still rounds to -60.0, and positive values carry a plus sign.
  const Case cases[] = {
      {-6.02, "-6.0 dB"},   {0, "+0.0 dB"},       {3.25, "+3.2 dB"},  // exact tie: to even
      {-0.04, "-0.0 dB"},   {-60, "-\u221E dB"},  {-59.99, "-60.0 dB"},
      {kInf, "-\u221E dB"}, {-kInf, "-\u221E dB"}, {kNaN, "-\u221E dB"}, {12, "+12.0 dB"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_::db(c.input, -60, 1), c.text) << c.input;
  EXPECT_EQ(fmt_::db(-3.14159, -120, 2), "-3.14 dB");
}

TEST(FormatTime, WholeMillisecondsBeforeSplitting) {
  // Seconds are rounded to whole milliseconds first, so 59.9996 carries into 1:00.000; negatives
  // clamp to zero and minutes never roll into hours.
  const Case cases[] = {
      {0, "0:00.000"},        {75.25, "1:15.250"},      {3600, "60:00.000"},
      {-5, "0:00.000"},       {59.9996, "1:00.000"},    {59.9994, "0:59.999"},
      {0.0005, "0:00.001"},   {kInf, "\u2013:\u2013\u2013"}, {kNaN, "\u2013:\u2013\u2013"},
      {-kInf, "\u2013:\u2013\u2013"}, {9.5, "0:09.500"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_::time(c.input), c.text) << c.input;
  // Beyond every real length the minutes saturate instead of overflowing.
  EXPECT_EQ(fmt_::time(1e300).substr(0, 3), "153");
}

TEST(FormatHertz, BandChosenBeforeRounding) {
  // The band is picked from the unrounded value, so 999.96 stays in hertz and prints 1000.0 Hz,
  // and 9999.9 prints 10.000 kHz.
  const Case cases[] = {
      {440, "440.0 Hz"},      {999.96, "1000.0 Hz"},  {1000, "1.000 kHz"},
      {9999.9, "10.000 kHz"}, {12345.6, "12.35 kHz"}, {-20, "-20.0 Hz"},
      {kInf, "\u2013 Hz"},    {kNaN, "\u2013 Hz"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_::hertz(c.input), c.text) << c.input;
}

TEST(FormatNoteName, NamesOctavesAndCents) {
  // The cases follow octave = floor(n / 12) − 1, so 0 is C-1 and -13 is B-3; a half-step tie goes
  // away from zero, 60.5 to C# and -0.5 to B, and cents that round to 0 are left out.
  const Case cases[] = {
      {60, "C4"},           {0, "C-1"},        {127, "G9"},           {-1, "B-2"},
      {69.123, "A4 +12\u00A2"}, {60.5, "C#4 -50\u00A2"}, {-0.5, "B-2 +50\u00A2"}, {68.996, "A4"},
      {-12, "C-2"},         {-13, "B-3"},      {kNaN, "\u2013"},      {kInf, "\u2013"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_::note_name(c.input), c.text) << c.input;
}

TEST(FormatMidi, FromHertz) {
  // The cases follow 69 + 12 · log2(f / reference): 880 Hz is an octave up at 81, 0 Hz gives minus
  // infinity and a negative frequency gives NaN.
  EXPECT_DOUBLE_EQ(fmt_::midi_from_hz(440, 440), 69);
  EXPECT_NEAR(fmt_::midi_from_hz(261.6255653, 440), 60, 1e-6);
  EXPECT_DOUBLE_EQ(fmt_::midi_from_hz(880, 440), 81);
  EXPECT_EQ(fmt_::midi_from_hz(0, 440), -kInf);
  EXPECT_TRUE(std::isnan(fmt_::midi_from_hz(-1, 440)));
  EXPECT_EQ(fmt_::note_name(fmt_::midi_from_hz(0, 440)), "\u2013");
}

TEST(FormatBytes, PowersOf1024) {
  struct ByteCase {
    std::int64_t input;
    const char* text;
  };
  // The unit is chosen before rounding, so 1'048'575 bytes stay in KB as 1024; both int64 extremes
  // print 8 EB, the minimum with its minus sign.
  const ByteCase cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {512, "512 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {1'572'864, "1.5 MB"},
      {2'415'919'104, "2.3 GB"},  // 2.25 GiB: the tie rounds away from zero
      {1'048'575, "1024 KB"},     // unit chosen before rounding
      {-1, "-1 byte"},
      {-1536, "-1.5 KB"},
      {std::numeric_limits<std::int64_t>::max(), "8 EB"},
      {std::numeric_limits<std::int64_t>::min(), "-8 EB"},
  };
  for (const ByteCase& c : cases) EXPECT_EQ(fmt_::bytes(c.input), c.text) << c.input;
}

TEST(FormatMicros, MicrosecondsAndMilliseconds) {
  // Non-finite values land in the units these cases show: +inf and NaN in ms, -inf in µs, and -NaN
  // prints without its sign.
  const Case cases[] = {
      {250, "250 \u00B5s"}, {999.6, "1000 \u00B5s"}, {1500, "1.5 ms"}, {kInf, "inf ms"},
      {kNaN, "nan ms"},     {-kInf, "-inf \u00B5s"}, {-kNaN, "nan ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt_::micros(c.input), c.text) << c.input;
}

TEST(FormatLinearToDb, ZeroNegativeAndNaNAreSilence) {
  EXPECT_DOUBLE_EQ(fmt_::linear_to_db(1), 0);
  EXPECT_NEAR(fmt_::linear_to_db(0.5), -6.0206, 1e-4);
  EXPECT_EQ(fmt_::linear_to_db(0), -kInf);
  EXPECT_EQ(fmt_::linear_to_db(-1), -kInf);
  EXPECT_EQ(fmt_::linear_to_db(kNaN), -kInf);
  EXPECT_EQ(fmt_::db(fmt_::linear_to_db(0), -60, 1), "-\u221E dB");
}

TEST(GeneralText, MatchesPrintfsShortestSignificantForm) {
  // As with printf's %g, exponent form appears when the rounded exponent reaches the precision, as
  // for 12345 and 9999.5, or falls below -4, as for 0.00001.
  const Case cases[] = {
      {0, "0"},          {4, "4"},         {12.5, "12.5"},    {1.0 / 3.0, "0.3333"}, {0.375, "0.375"},
      {-2.25, "-2.25"},  {12345, "1.234e+04"}, {9999.5, "1e+04"}, {0.0001, "0.0001"}, {0.00001, "1e-05"},
      {kInf, "inf"},     {-kInf, "-inf"},  {kNaN, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(tonvel_base::general_number_text(c.input, 4), c.text) << c.input;
  EXPECT_EQ(tonvel_base::general_number_text(123456, 6), "123456");
  EXPECT_EQ(tonvel_base::general_number_text(1234567, 6), "1.23457e+06");
}

TEST(Format, TextsIgnoreTheProcessLocale) {
  // A locale with a decimal comma, when the machine has one.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale may return null, and its string can be overwritten by the next call, so a copy is
  // kept for the restore.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  // The locale is in force: the C library now writes a decimal comma.
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  // The checks use EXPECT, which does not return, so a failed check still reaches the restore
  // below.
  EXPECT_STREQ(probe, "1,5");
  EXPECT_EQ(fmt_::db(-6.02, -60, 1), "-6.0 dB");
  EXPECT_EQ(fmt_::hertz(12345.6), "12.35 kHz");
  EXPECT_EQ(fmt_::bytes(1536), "1.5 KB");
  EXPECT_EQ(tonvel_base::general_number_text(12.5, 4), "12.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
