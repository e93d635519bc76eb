/*
 * Checks the design tokens. Each colour token's row must sit at the token's own index. Ink colours
 * must meet WCAG contrast minimums on every opaque surface in both appearances, and line tokens
 * must stay translucent. The tests also cover hex dropping bits above the low 24, track colours
 * cycling through a 12-entry palette for any 64-bit index, and the font ramp and metric constants
 * keeping their values. The local luminance and contrast helpers apply the WCAG 2 formulas to
 * 8-bit channels and ignore alpha.
 */
#include "tonvel_design/core/tokens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace tonvel_design::core;

namespace {

// WCAG relative luminance of an opaque colour.
double luminance(const Rgba& c) {
  // Each channel is linearised from sRGB, with a straight segment below 0.03928 and a 2.4 power
  // curve above it.
  auto channel = [](std::uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Rgba& a, const Rgba& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The ratio never falls below 1 and does not depend on argument order: black on white gives (1 +
  // 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each token is found by its own row, in both appearances.
TEST(Tokens, EveryTokenHasItsOwnRow) {
  for (std::size_t i = 0; i < color_tokens().size(); ++i) {
    const ColorTokenRow& row = color_tokens()[i];
    // A token's value must equal its row's index, because color_tokens()[token] is used for the
    // failure messages below.
    EXPECT_EQ(static_cast<std::size_t>(row.token), i) << row.name;
    EXPECT_FALSE(row.name.empty());
  }
}

// What the colours are for: body text stays readable (4.5:1) and secondary
// marks visible (3:1) on every surface in both appearances; lines and grids
// are translucent, the minor grid fainter than the major one.
TEST(Tokens, TextIsLegibleOnEverySurface) {
  const ColorToken surfaces[] = {ColorToken::canvas, ColorToken::panel, ColorToken::well};
  struct Ink {
    ColorToken token;
    double least;
  };
  const Ink inks[] = {
      {ColorToken::text, 4.5},        {ColorToken::textSecondary, 4.5}, {ColorToken::textTertiary, 3.0},
      {ColorToken::accent, 3.0},      {ColorToken::danger, 3.0},        {ColorToken::warning, 3.0},
      {ColorToken::ok, 3.0},
  };
  for (Appearance ap : {Appearance::light, Appearance::dark}) {
    for (ColorToken surface : surfaces) {
      // Surfaces must be opaque, since the contrast helpers ignore alpha.
      EXPECT_EQ(color(surface, ap).a, 1.0);
      for (const Ink& ink : inks) {
        EXPECT_GE(contrast(color(ink.token, ap), color(surface, ap)), ink.least)
            << color_tokens()[static_cast<std::size_t>(ink.token)].name << " on "
            << color_tokens()[static_cast<std::size_t>(surface)].name;
      }
    }
    for (ColorToken line : {ColorToken::hairline, ColorToken::gridMajor, ColorToken::gridMinor}) {
      EXPECT_LT(color(line, ap).a, 0.5);
    }
    // Besides being translucent, the minor grid must be strictly fainter than the major grid.
    EXPECT_LT(color(ColorToken::gridMinor, ap).a, color(ColorToken::gridMajor, ap).a);
  }
}

TEST(Tokens, HexIgnoresTheTopByte) {
  // The byte above the colour is not read as opacity; opacity comes only from the second argument.
  EXPECT_EQ(hex(0xFF5B47E0, 0.5), hex(0x5B47E0, 0.5));
  // Opacity defaults to 1, and the bytes run red, green, blue from high to low.
  EXPECT_EQ(hex(0x123456), (Rgba{0x12, 0x34, 0x56, 1.0}));
}

TEST(Tokens, TrackColourOfEveryIndex) {
  struct Case {
    std::int64_t index;
    std::size_t entry;
  };
  // Indices wrap modulo 12 with a non-negative remainder: -1 and -13 give 11, and -12 gives 0. The
  // extremes must wrap without overflow: -2^63 leaves 4 and 2^63 - 1 leaves 7.
  const Case cases[] = {{0, 0},   {11, 11}, {12, 0},  {25, 1},
                        {-1, 11}, {-12, 0}, {-13, 11}, {std::numeric_limits<std::int64_t>::min(), 4},
                        {std::numeric_limits<std::int64_t>::max(), 7}};
  for (const Case& c : cases) EXPECT_EQ(track_palette_index(c.index), c.entry) << c.index;
  EXPECT_EQ(track_color(-1).dark, hex(0xCBD5E1));
  // Each track colour holds one Rgba per appearance, read here as the members light and dark.
  EXPECT_EQ(track_color(4).light, hex(0xB45309));
}

TEST(Tokens, FirstTrackColoursEqualTheAccentTokens) {
  // Tracks 0 to 3 must resolve to these tokens, in this order, in both appearances.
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
  // The code face takes any size, including a fractional one, unchanged.
  EXPECT_EQ(fonts::code(14.5).size, 14.5);
  EXPECT_EQ(metrics::corner, 8);
  EXPECT_EQ(metrics::cornerSmall, 5);
  EXPECT_EQ(metrics::gap, 8);
  EXPECT_EQ(metrics::pad, 12);
  EXPECT_EQ(metrics::rulerHeight, 26);
  EXPECT_EQ(metrics::trackHeaderWidth, 188);
}

// Pictures were drawn with these sizes before the ramp named them: a step
// that moved would redraw every view that uses it.
TEST(Tokens, TheTypeRampKeepsItsSizesInOrder) {
  const FontSpec ramp[] = {fonts::tiny, fonts::micro, fonts::caption, fonts::detail,
                           fonts::body, fonts::title,  fonts::heading, fonts::display};
  // The ramp must keep these sizes in ascending order, all in the standard design.
  const double sizes[] = {8, 9, 10, 11, 12, 13, 15, 18};
  for (std::size_t i = 0; i < std::size(ramp); ++i) {
    EXPECT_EQ(ramp[i].size, sizes[i]) << i;
    EXPECT_EQ(ramp[i].design, FontDesign::standard) << i;
  }
  // The value font is the same spec as the detail step.
  EXPECT_EQ(fonts::detail, fonts::value);

  const FontSpec heavier = fonts::weighted(fonts::code(10), FontWeight::semibold);
  EXPECT_EQ(heavier, (FontSpec{10, FontWeight::semibold, FontDesign::monospaced}));
  // weighted replaces only the weight, so giving body its own regular weight leaves it equal.
  EXPECT_EQ(fonts::weighted(fonts::body, FontWeight::regular), fonts::body);
}

}  // namespace
