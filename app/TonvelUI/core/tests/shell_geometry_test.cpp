/*
 * Checks the master strip's timing arithmetic, its placeholder texts, and the export file name
 * suggestion. strip_span is the longer of the preview's seconds (samples over a positive rate) and
 * the piece's seconds. Seeks and the playhead map between seconds and x across the strip's width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/core/strip_geometry.hpp"

using namespace tonvel_ui::core;

// 480000 / 48000 = 10 s beats a 5 s piece. With a rate of 0 or -1 the preview counts for nothing,
// and a NaN piece length with no preview reads 0.
TEST(MasterStrip, SpanIsTheLongerOfPreviewAndPiece) {
  EXPECT_EQ(strip_span(std::nullopt, 0, std::nullopt), 0);
  EXPECT_EQ(strip_span(96000.0, 48000, std::nullopt), 2);
  EXPECT_EQ(strip_span(96000.0, 48000, 5.0), 5);
  EXPECT_EQ(strip_span(480000.0, 48000, 5.0), 10);
  EXPECT_EQ(strip_span(96000.0, 0, 3.0), 3);   // a rate that is not positive
  EXPECT_EQ(strip_span(96000.0, -1, std::nullopt), 0);
  EXPECT_EQ(strip_span(std::nullopt, 48000, std::nan("")), 0);
}

TEST(MasterStrip, SeeksClampInsideTheSpan) {
  struct Case {
    double x;
    double width;
    double span;
    std::optional<double> seconds;
  };
  // Seconds are x over width times span, so 100 / 200 × 20 = 10 s. An x outside 0 … width clamps
  // to the ends, and a zero span, a zero width or a NaN x gives no seek.
  const Case cases[] = {
      {100, 200, 20, 10.0}, {250, 200, 20, 20.0}, {-40, 200, 20, 0.0}, {0, 200, 20, 0.0},
      {200, 200, 20, 20.0}, {100, 200, 0, std::nullopt}, {10, 0, 20, std::nullopt},
      {std::nan(""), 200, 20, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_seek(c.x, c.width, c.span), c.seconds) << c.x << " " << c.span;
}

// 5 s of 20 across 400 points is x 100; later times stop at 400 and earlier ones at 0.
TEST(MasterStrip, PlayheadStopsAtTheRightEdge) {
  EXPECT_EQ(playhead_x(5, 20, 400), 100);
  EXPECT_EQ(playhead_x(50, 20, 400), 400);
  EXPECT_EQ(playhead_x(-1, 20, 400), 0);
  EXPECT_EQ(playhead_x(5, 0, 400), std::nullopt);
  EXPECT_EQ(strip_message(false), "Compile to hear and see the master.");
  EXPECT_EQ(strip_message(true), "Rendering the master waveform\u2026");
}

// A leading dot, each slash and the NUL byte become "-", so "../../etc/passwd" yields a plain name
// in the chosen folder.
TEST(ExportNameSuggestion, NeverLeavesTheChosenFolder) {
  struct Case {
    std::string_view title;
    const char* ext;
    const char* name;
  };
  const Case cases[] = {
      {"Song", "mid", "Song.mid"},
      {"a/b", "flac", "a-b.flac"},
      {".x", "pdf", "-x.pdf"},
      {"../../etc/passwd", "musicxml", "-.-..-etc-passwd.musicxml"},
      {std::string_view("a\0b", 3), "wav", "a-b.wav"},
      {"", "mid", ".mid"},
  };
  for (const Case& c : cases) EXPECT_EQ(suggested_file_name(c.title, c.ext), c.name);
}
