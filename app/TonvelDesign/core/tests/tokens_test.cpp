#include "tonvel_design/core/tokens.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tonvel_design::core;

namespace {

TEST(Tokens, EveryColourInBothAppearances) {
  struct Row {
    ColorToken token;
    std::uint32_t light;
    double light_alpha;
    std::uint32_t dark;
    double dark_alpha;
  };
  const Row rows[] = {
      {ColorToken::accent, 0x5B47E0, 1, 0x9D8EFF, 1},
      {ColorToken::wave, 0x0E86B8, 1, 0x6BDBFF, 1},
      {ColorToken::bloom, 0xC2379A, 1, 0xFA80DB, 1},
      {ColorToken::canvas, 0xF3F3F7, 1, 0x131318, 1},
      {ColorToken::panel, 0xFFFFFF, 1, 0x1B1B22, 1},
      {ColorToken::well, 0xEDEDF2, 1, 0x24242D, 1},
      {ColorToken::hairline, 0x000000, 0.12, 0xFFFFFF, 0.10},
      {ColorToken::gridMajor, 0x000000, 0.16, 0xFFFFFF, 0.16},
      {ColorToken::gridMinor, 0x000000, 0.06, 0xFFFFFF, 0.06},
      {ColorToken::text, 0x16161C, 1, 0xECECF2, 1},
      {ColorToken::textSecondary, 0x55555F, 1, 0xA4A4B2, 1},
      {ColorToken::textTertiary, 0x6E6E7A, 1, 0x8A8A98, 1},
      {ColorToken::ok, 0x1E8E4E, 1, 0x4ADE80, 1},
      {ColorToken::warning, 0xA86400, 1, 0xFBBF24, 1},
      {ColorToken::danger, 0xC92A2A, 1, 0xFF6B6B, 1},
      {ColorToken::meterLow, 0x1E9E5A, 1, 0x3DDC84, 1},
      {ColorToken::meterMid, 0xC08A00, 1, 0xF5C542, 1},
      {ColorToken::meterHigh, 0xD23B3B, 1, 0xFF5A5A, 1},
  };
  ASSERT_EQ(std::size(rows), color_tokens().size());
  for (const Row& r : rows) {
    const auto& table_row = color_tokens()[static_cast<std::size_t>(r.token)];
    EXPECT_EQ(table_row.token, r.token) << table_row.name;
    EXPECT_EQ(color(r.token, Appearance::light), hex(r.light, r.light_alpha)) << table_row.name;
    EXPECT_EQ(color(r.token, Appearance::dark), hex(r.dark, r.dark_alpha)) << table_row.name;
  }
  // Components to three decimals, as the table of colours gives them.
  const Rgba accent = color(ColorToken::accent, Appearance::light);
  EXPECT_NEAR(accent.r / 255.0, 0.357, 5e-4);
  EXPECT_NEAR(accent.g / 255.0, 0.278, 5e-4);
  EXPECT_NEAR(accent.b / 255.0, 0.878, 5e-4);
}

TEST(Tokens, HexIgnoresTheTopByte) {
  EXPECT_EQ(hex(0xFF5B47E0, 0.5), hex(0x5B47E0, 0.5));
  EXPECT_EQ(hex(0x123456), (Rgba{0x12, 0x34, 0x56, 1.0}));
}

TEST(Tokens, TrackColourOfEveryIndex) {
  struct Case {
    std::int64_t index;
    std::size_t entry;
  };
  const Case cases[] = {{0, 0},   {11, 11}, {12, 0},  {25, 1},
                        {-1, 11}, {-12, 0}, {-13, 11}, {std::numeric_limits<std::int64_t>::min(), 4},
                        {std::numeric_limits<std::int64_t>::max(), 7}};
  for (const Case& c : cases) EXPECT_EQ(track_palette_index(c.index), c.entry) << c.index;
  EXPECT_EQ(track_color(-1).dark, hex(0xCBD5E1));
  EXPECT_EQ(track_color(4).light, hex(0xB45309));
}

TEST(Tokens, FirstTrackColoursEqualTheAccentTokens) {
  const ColorToken same[] = {ColorToken::accent, ColorToken::wave, ColorToken::bloom, ColorToken::ok};
  for (std::int64_t i = 0; i < 4; ++i) {
    for (Appearance ap : {Appearance::light, Appearance::dark}) {
      EXPECT_EQ(track_color(i).resolve(ap), color(same[i], ap)) << i;
    }
  }
}

TEST(Tokens, FontsAndMetrics) {
  EXPECT_EQ(fonts::label, (FontSpec{11, FontWeight::medium, FontDesign::standard}));
  EXPECT_EQ(fonts::caption.size, 10);
  EXPECT_EQ(fonts::title, (FontSpec{13, FontWeight::semibold, FontDesign::standard}));
  EXPECT_EQ(fonts::code(14.5).design, FontDesign::monospaced);
  EXPECT_EQ(fonts::code(14.5).size, 14.5);
  EXPECT_EQ(metrics::corner, 8);
  EXPECT_EQ(metrics::cornerSmall, 5);
  EXPECT_EQ(metrics::gap, 8);
  EXPECT_EQ(metrics::pad, 12);
  EXPECT_EQ(metrics::rulerHeight, 26);
  EXPECT_EQ(metrics::trackHeaderWidth, 188);
}

}  // namespace
