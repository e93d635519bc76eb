// The pictures of the instrument lab's right column: the audition keyboard
// and the static spectrum.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"
#include "tonvel_ui/core/instrument_lab/static_spectrum.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;

// `key_semitone` maps a computer key to a semitone offset, ignoring case. In "aw" the first key
// decides, and keys outside the row, non-ASCII text, a space or empty text give nullopt.
TEST(AuditionKeyboard, ComputerKeys) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"a", 0},
      {"A", 0},
      {"w", 1},
      {"k", 12},
      {"K", 12},
      {"j", 11},
      {"z", std::nullopt},
      {"1", std::nullopt},
      {"", std::nullopt},
      {"\u00E4", std::nullopt},
      {"aw", 0},
      {" ", std::nullopt},
  };
  for (const auto& [text, semitone] : cases) EXPECT_EQ(AuditionKeyboard::key_semitone(text), semitone) << text;
  // `base_note(4)` is 60, so "a" plays 60 and "k", twelve semitones up, plays 72.
  EXPECT_EQ(AuditionKeyboard::base_note(4) + *AuditionKeyboard::key_semitone("a"), 60);
  EXPECT_EQ(AuditionKeyboard::base_note(4) + *AuditionKeyboard::key_semitone("k"), 72);
}

TEST(AuditionKeyboard, HitTestAtKeyEdges) {
  // 140 × 100: white keys 10 wide, black keys 6 wide over the top 60.
  struct Case {
    const char* what;
    double x, y;
    std::int64_t note;
  };
  // With 14 white keys 10 wide, C# spans x 7..13. Both of its edges belong to the white keys, so 7
  // is C and 13 is D. Black keys end at y 60. Points off to the side clamp to the first or last
  // key, and points above still hit black keys.
  const Case cases[] = {
      {"just inside C#", 12.9, 10, 61},
      {"on the edge of C# is D", 13, 10, 62},
      {"left edge of C# from the other side", 7.1, 10, 61},
      {"beside C# is C", 7, 10, 60},
      {"C# height ends at 60 %", 12.9, 59.9, 61},
      {"below the black keys is the white key", 12.9, 60, 62},
      {"no black key between E and F", 30, 10, 65},
      {"C#5", 80, 10, 73},
      {"A#5", 130, 10, 82},
      {"the last white key", 139.9, 10, 83},
      {"left of the keyboard plays the lowest C", -50, 90, 60},
      {"right of it the highest B", 500, 90, 83},
      {"above it still finds the black key", 40, -20, 66},
  };
  for (const Case& c : cases) EXPECT_EQ(AuditionKeyboard::hit_test(c.x, c.y, 140, 100, 4), c.note) << c.what;
  // At octave 0 the same point as C#5 gives 25, which is 73 − 48. A zero width or a NaN x falls
  // back to the lowest C.
  EXPECT_EQ(AuditionKeyboard::hit_test(80, 10, 140, 100, 0), 25);
  EXPECT_EQ(AuditionKeyboard::hit_test(5, 5, 0, 100, 4), 60);
  EXPECT_EQ(AuditionKeyboard::hit_test(std::nan(""), 50, 140, 100, 4), 60);
}

TEST(AuditionKeyboard, Picture) {
  const td::Appearance light = td::Appearance::light;
  const std::int64_t lit[] = {61, 64};
  // The `true` flag adds a focus ring. Notes 61 and 64 are lit and drawn in the accent colour.
  const td::DisplayList list = AuditionKeyboard::display(4, lit, true, 140, 100, light);
  const auto keys = ops_of<td::FillOp>(list);
  // 24 fills: the 14 white keys first, then the 10 black keys. A white key is inset 0.5 on each
  // side, so it is 9 wide.
  ASSERT_EQ(keys.size(), 24u);
  EXPECT_EQ(keys[0].shape.rect, (td::RectF{0.5, 0, 9, 100}));
  EXPECT_EQ(keys[0].shape.radius, 2);
  EXPECT_EQ(keys[0].color, (td::Rgba{240, 240, 240, 1}));
  EXPECT_EQ(keys[2].color, td::color(td::ColorToken::accent, light));  // E4
  // The black keys come after the white ones: C#4 first.
  EXPECT_EQ(keys[14].shape.rect, (td::RectF{7, 0, 6, 60}));
  EXPECT_EQ(keys[14].color, td::color(td::ColorToken::accent, light));
  EXPECT_EQ(keys[15].color, (td::Rgba{31, 31, 31, 1}));
  const auto labels = ops_of<td::AnchoredTextOp>(list);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "C4");
  // Octave labels appear only on the C keys, centred on the key (x 5 and 75) at y 92.
  EXPECT_EQ(labels[0].at, (td::PointF{5, 92}));
  EXPECT_EQ(labels[1].text, "C5");
  EXPECT_EQ(labels[1].at, (td::PointF{75, 92}));
  // Each white key has a hairline edge; the focus ring comes last.
  const auto strokes = ops_of<td::StrokeOp>(list);
  ASSERT_EQ(strokes.size(), 15u);
  EXPECT_EQ(strokes[0].shape.rect, keys[0].shape.rect);
  EXPECT_EQ(strokes[0].color, td::color(td::ColorToken::hairline, light));
  EXPECT_EQ(strokes[14].width, 2);
  // Without focus only the 14 white-key hairlines remain.
  EXPECT_EQ(ops_of<td::StrokeOp>(AuditionKeyboard::display(4, {}, false, 140, 100, light)).size(), 14u);
  EXPECT_EQ(AuditionKeyboard::accessible_value(3), "octave 3; keys A W S E D F T G Y H U J K play C to C");
}

constexpr double kSpectrumRate = 48000;
// 48000 / 16384 ≈ 2.93 Hz per bin; 8193 bins are 16384 / 2 + 1, running up to 24 kHz.
constexpr double kSpectrumBin = kSpectrumRate / 16384;

// 8193 bins at -100 dB with single-bin partials at the given bins.
std::vector<float> partials(std::initializer_list<std::pair<int, float>> peaks) {
  std::vector<float> db(8193, -100.0f);
  for (const auto& [bin, level] : peaks) db[static_cast<std::size_t>(bin)] = level;
  return db;
}

// Two bins draw nothing and give no curve; three bins already draw.
TEST(StaticSpectrum, NothingBelowThreeBins) {
  const StaticSpectrum two({-10, -20}, 10, 48000);
  EXPECT_TRUE(two.display(400, 200, td::Appearance::light).empty());
  EXPECT_TRUE(two.curve(400, 200).empty());
  EXPECT_FALSE(StaticSpectrum({-10, -20, -30}, 10, 48000).display(400, 200, td::Appearance::light).empty());
}

// Bin 341 is ≈ 999 Hz. The plot runs from x 46 to 392 and y 6 to 180, and levels map over 120 dB
// as y = 180 − 174·(dB/120 + 1), so −6 dB lands at 14.7. The lowest y must reach that value, so
// the single-bin peak is not smoothed away.
TEST(StaticSpectrum, CurveKeepsANarrowPartialAtFullHeight) {
  const StaticSpectrum spectrum(partials({{341, -6.0f}}), kSpectrumBin, kSpectrumRate);
  const auto points = spectrum.curve(400, 200);
  // The plot is 346 points wide: 347 vertices, one per point of width.
  ASSERT_EQ(points.size(), 347u);
  EXPECT_EQ(points.front().x, 46);
  EXPECT_EQ(points.back().x, 46 + 346);
  double highest = 1e9;
  for (const auto& p : points) highest = std::min(highest, p.y);
  EXPECT_DOUBLE_EQ(highest, 180 - 174 * (-6.0 / 120 + 1));
  // Everything else sits at -100 dB.
  EXPECT_DOUBLE_EQ(points.front().y, 180 - 174 * (-100.0 / 120 + 1));
}

TEST(StaticSpectrum, GuidesAndLabels) {
  const StaticSpectrum spectrum(partials({{341, -6.0f}}), kSpectrumBin, kSpectrumRate);
  const td::DisplayList list = spectrum.display(400, 200, td::Appearance::dark);
  std::vector<std::string> texts;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) texts.push_back(t.text);
  // Level guides every 20 dB from 0 to −120, plus frequency labels. The last text drawn is the
  // strongest peak's label.
  for (const char* level : {"0", "-20", "-40", "-60", "-80", "-100", "-120"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), level), texts.end()) << level;
  for (const char* hz : {"20", "50", "100", "1k", "2k", "10k", "20k"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), hz), texts.end()) << hz;
  EXPECT_EQ(texts.back(), StaticSpectrum::peak_label(spectrum.peaks().front()));
  ASSERT_EQ(ops_of<td::PushClipOp>(list).size(), 1u);
  // One clip to the plot rectangle, and one dots op marking the peaks at diameter 5 in the wave
  // colour.
  EXPECT_EQ(ops_of<td::PushClipOp>(list)[0].shape.rect, (td::RectF{46, 6, 346, 174}));
  const auto dots = ops_of<td::DotsOp>(list);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].diameter, 5);
  EXPECT_EQ(dots[0].color, td::color(td::ColorToken::wave, td::Appearance::dark));
}

TEST(StaticSpectrum, PeakLabelsStayInsideThePlot) {
  // A loud partial near Nyquist: its label is pulled left of the right edge
  // and kept below the top.
  const StaticSpectrum spectrum(partials({{8000, 0.0f}}), kSpectrumBin, kSpectrumRate);
  ASSERT_EQ(spectrum.peaks().size(), 1u);
  const auto labels = ops_of<td::AnchoredTextOp>(spectrum.display(400, 200, td::Appearance::light));
  EXPECT_EQ(labels.back().at, (td::PointF{392 - 100, 6 + 8}));
  EXPECT_EQ(labels.back().anchor, td::TextAnchor::leadingMid);
  EXPECT_EQ(spectrum.accessible_value(),
            "strongest partial " + td::format::hertz(spectrum.peaks()[0].hz) + " at 0.0 dBFS");
}

TEST(StaticSpectrum, NothingAboveTheFloor) {
  // A −95 dB partial is not a peak, so no dots are drawn and the accessible text says so.
  const StaticSpectrum quiet(partials({{341, -95.0f}}), kSpectrumBin, kSpectrumRate);
  EXPECT_TRUE(quiet.peaks().empty());
  EXPECT_EQ(quiet.accessible_value(), "no partial above the floor");
  EXPECT_TRUE(ops_of<td::DotsOp>(quiet.display(400, 200, td::Appearance::light)).empty());
}

}  // namespace
}  // namespace tonvel_ui::core
