/*
 * Checks the core panel helpers that turn a panel, toggle chip, status badge, readout or empty
 * state into a display list, and the layout arithmetic behind them. Each test builds a list in the
 * light appearance and uses ops_of to pick out the ops of one kind in drawing order. It then
 * compares their boxes, fonts and colours with sums built from the header's padding of 10, a
 * symbol 12 wide, gaps of 6 and a header 28 high.
 */
#include "tonvel_design/core/panels.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"

using namespace tonvel_design::core;
using test_support::ops_of;

namespace {

constexpr auto kLight = Appearance::light;

TEST(Panel, HeaderWithAndWithoutSymbol) {
  const auto plain = panel::display("mixer", "", 300, 200, kLight);
  EXPECT_TRUE(ops_of<SymbolOp>(plain).empty());
  const auto titles = ops_of<TextOp>(plain);
  ASSERT_EQ(titles.size(), 1u);
  // Without a symbol the title starts right after the left padding.
  EXPECT_EQ(titles[0].box.x, 10);  // no gap left for a missing symbol
  EXPECT_TRUE(titles[0].upperCase);
  EXPECT_EQ(titles[0].letterSpacing, 0.4);
  EXPECT_EQ(titles[0].font, fonts::label);
  EXPECT_EQ(titles[0].color, color(ColorToken::textSecondary, kLight));

  const auto with_symbol = panel::display("mixer", "audio-volume-high", 300, 200, kLight);
  ASSERT_EQ(ops_of<SymbolOp>(with_symbol).size(), 1u);
  // With a symbol the title moves past the padding, the symbol's width and the gap, to x 28.
  EXPECT_EQ(ops_of<TextOp>(with_symbol)[0].box.x, 10 + 12 + 6);

  // Header on the well colour, divider, rounded hairline border last.
  const auto fills = ops_of<FillOp>(plain);
  // The header band is the second fill; the first is not checked here.
  EXPECT_EQ(fills[1].shape.rect, (RectF{0, 0, 300, 28}));
  EXPECT_EQ(fills[1].color, color(ColorToken::well, kLight));
  EXPECT_EQ(fills[2].shape.rect, (RectF{0, 28, 300, 1}));
  // std::get throws if the last op is not a stroke, so the test also fails when the border is not
  // drawn last.
  const auto border = std::get<StrokeOp>(plain.back());
  EXPECT_EQ(border.shape, (Shape{{0, 0, 300, 200}, ShapeKind::rounded, metrics::corner}));
  EXPECT_EQ(border.color, color(ColorToken::hairline, kLight));
}

TEST(Panel, LayoutPutsTheAccessoryTrailingAndContentBelow) {
  const auto l = panel::layout(300, 200, 70);
  // The accessory sits 10 from the trailing edge: 300 - 10 - 70 = 220. The content starts below
  // the header and its 1-point divider, at 29, and is 200 - 29 = 171 high.
  EXPECT_EQ(l.accessory, (RectF{220, 0, 70, 28}));
  EXPECT_EQ(l.content, (RectF{0, 29, 300, 171}));
  // A panel shorter than its header gets content 0 high, not a negative height.
  EXPECT_EQ(panel::layout(300, 10, 0).content.h, 0);
}

TEST(Panel, HeaderWidthCountsWhatTheRowHolds) {
  // Padding 10 on each side, 6 between the row's items, 8 of flexible space.
  EXPECT_EQ(panel::header_width(50, false, 0), 10 + 50 + 6 + 8 + 10);
  // Adding a symbol adds its width and a gap: 84 + 18 = 102.
  EXPECT_EQ(panel::header_width(50, true, 0), 10 + 12 + 6 + 50 + 6 + 8 + 10);
  // An accessory adds a gap and its width: 102 + 6 + 70 = 178.
  EXPECT_EQ(panel::header_width(50, true, 70), 10 + 12 + 6 + 50 + 6 + 8 + 6 + 70 + 10);
}

TEST(ToggleChip, TintAndDarkTextWhileOn) {
  const Rgba tint = hex(0xFBBF24);
  const auto on = toggle_chip::display("S", true, tint, kLight);
  EXPECT_EQ(ops_of<FillOp>(on)[0].color, tint);
  // While on, the letters are 85% black over the tint.
  EXPECT_EQ(ops_of<TextOp>(on)[0].color, hex(0x000000, 0.85));
  const auto off = toggle_chip::display("S", false, tint, kLight);
  EXPECT_EQ(ops_of<FillOp>(off)[0].color, color(ColorToken::well, kLight));
  EXPECT_EQ(ops_of<TextOp>(off)[0].color, color(ColorToken::textSecondary, kLight));
  // A chip is 20 by 18 with a corner radius of 4.
  EXPECT_EQ(ops_of<FillOp>(off)[0].shape, (Shape{{0, 0, 20, 18}, ShapeKind::rounded, 4}));
}

TEST(StatusBadge, DotOrSpinnerAtTheSameHeight) {
  const Rgba ok = color(ColorToken::ok, kLight);
  const auto idle = status_badge::display("Ready", 40, ok, false, kLight);
  EXPECT_TRUE(ops_of<SpinnerOp>(idle).empty());
  const auto dots = ops_of<FillOp>(idle);
  ASSERT_EQ(dots.size(), 2u);
  // The 7-point dot is centred in the 22-high capsule: (22 - 7) / 2 = 7.5 from the top, after the
  // 8-point inner padding.
  EXPECT_EQ(dots[1].shape, (Shape{{8, 7.5, 7, 7}, ShapeKind::capsule}));
  EXPECT_EQ(dots[1].color, ok);
  // Capsule width: padding 8 + dot 7 + gap 5 + text 40 + padding 8 = 68.
  EXPECT_EQ(dots[0].shape.rect, (RectF{0, 0, 8 + 7 + 5 + 40 + 8, 22}));
  const auto busy = status_badge::display("Ready", 40, ok, true, kLight);
  ASSERT_EQ(ops_of<SpinnerOp>(busy).size(), 1u);
  // The spinner takes the dot's place without changing the capsule's height.
  EXPECT_EQ(ops_of<FillOp>(busy)[0].shape.rect.h, 22);
}

TEST(Readout, CaptionAboveAOneLineValue) {
  const auto texts = ops_of<TextOp>(readout::display("Gain", "-6.0 dB", 80, kLight));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].font, fonts::caption);
  EXPECT_EQ(texts[0].color, color(ColorToken::textTertiary, kLight));
  EXPECT_EQ(texts[1].font, fonts::value);
  EXPECT_TRUE(texts[1].elide);
  // The value line starts 1 point below the caption's box.
  EXPECT_EQ(texts[1].box.y, texts[0].box.h + 1);
}

TEST(EmptyState, MessageWrapsWithin360) {
  EXPECT_EQ(empty_state::message_width(1000), 360);
  // Below the cap the width follows the space given: 200 yields 152, which is 48 less.
  EXPECT_EQ(empty_state::message_width(200), 152);
  const auto list = empty_state::display("Nothing", "long message", "folder", 16, 30, 1000, 400, kLight);
  const auto texts = ops_of<TextOp>(list);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[1].wrap);
  // The block of symbol 28, gap 8, title 16, gap 8 and message 30 is 90 high and is centred in
  // 400, so its top is at 155 and the message at 155 + 60 = 215. The 360-wide message is centred
  // at x (1000 - 360) / 2 = 320.
  EXPECT_EQ(texts[1].box, (RectF{320, 400.0 / 2 - (28 + 8 + 16 + 8 + 30) / 2.0 + 28 + 8 + 16 + 8, 360, 30}));
  // The 28-point symbol is centred across the width, (1000 - 28) / 2 = 486, at the block's top,
  // 155.
  EXPECT_EQ(ops_of<SymbolOp>(list)[0].box, (RectF{486, 155, 28, 28}));
}

}  // namespace
