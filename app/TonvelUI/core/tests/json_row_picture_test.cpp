/*
 * Checks how one JSON tree row is laid out as a display list, with separate rectangles for the
 * chevron and the reveal button that a caller can hit-test. The picture places the chevron by
 * depth, then the key box at the given width, then the value text, which is cut short at the
 * button or the right margin. One flag adds an accent highlight and the other adds the reveal
 * button. Value colours come from the row kind.
 */
#include "tonvel_ui/core/json_row_picture.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;
using RowKind = JSONRow::Kind;

TEST(JSONRowPicture, Geometry) {
  const auto ap = td::Appearance::light;
  const JSONRow open{"items/0", 2, "0", "{2} name: a", RowKind::object, 2, true};
  // Here the 7 becomes the key box's width and the 19 the row height. The second flag, set here,
  // adds the reveal button, and the first, clear here, leaves out the highlight.
  const JSONRowPicture p = json_row_picture(open, false, true, 7, 400, 19, ap);
  // 6 pt in, two levels of 14, then the 12-pt chevron and 4 pt.
  ASSERT_TRUE(p.chevron);
  // The 14-pt chevron box is centred in the 19-pt row: (19 - 14) / 2 = 2.5. The key then starts at
  // 34 + 12 + 4 = 50.
  EXPECT_EQ(*p.chevron, (td::RectF{34, 2.5, 12, 14}));
  const auto symbols = ops_of<td::SymbolOp>(p.list);
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].name, "chevron.down");
  EXPECT_EQ(symbols[1].name, "arrow.up.forward.square");
  const auto texts = ops_of<td::TextOp>(p.list);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].box, (td::RectF{50, 0, 7, 19}));
  EXPECT_EQ(texts[0].color, td::color(td::ColorToken::wave, ap));
  ASSERT_TRUE(p.reveal);
  // The button sits 6 pt from the right edge: 400 - 6 - 14 = 380.
  EXPECT_EQ(*p.reveal, (td::RectF{380, 2.5, 14, 14}));
  // The value runs from after the key to 4 pt before the button, cut at its end.
  EXPECT_EQ(texts[1].box, (td::RectF{61, 0, 315, 19}));
  EXPECT_TRUE(texts[1].elide);
  EXPECT_TRUE(ops_of<td::FillOp>(p.list).empty());

  const JSONRowPicture closed = json_row_picture({"a", 0, "a", "[3]", RowKind::array, 3, false}, true, false, 7, 400, 19, ap);
  EXPECT_EQ(ops_of<td::SymbolOp>(closed.list).at(0).name, "chevron.right");
  EXPECT_FALSE(closed.reveal);
  // With no button, the value at depth 0 runs from 6 + 12 + 4 + 7 + 4 = 33 to 390, 10 pt short of
  // the row's width.
  EXPECT_EQ(ops_of<td::TextOp>(closed.list).at(1).box, (td::RectF{33, 0, 357, 19}));
  const auto highlight = ops_of<td::FillOp>(closed.list);
  ASSERT_EQ(highlight.size(), 1u);
  EXPECT_EQ(highlight[0].color, td::with_opacity(td::color(td::ColorToken::accent, ap), 0.25));
}

TEST(JSONRowPicture, EmptyContainersAndScalarsHaveNoChevron) {
  const auto ap = td::Appearance::dark;
  for (const JSONRow& row : {JSONRow{"a", 1, "a", "{0}", RowKind::object, 0, true}, JSONRow{"b", 1, "b", "[0]", RowKind::array, 0, false},
                             JSONRow{"c", 1, "c", "\"x\"", RowKind::string, 0, false}}) {
    // At depth 1 with no chevron drawn, the key still starts at 36.
    const JSONRowPicture p = json_row_picture(row, false, false, 7, 300, 19, ap);
    EXPECT_FALSE(p.chevron) << row.id;
    EXPECT_TRUE(ops_of<td::SymbolOp>(p.list).empty()) << row.id;
    // The key still starts after the chevron's room.
    EXPECT_EQ(ops_of<td::TextOp>(p.list).at(0).box.x, 6 + 14 + 12 + 4) << row.id;
  }
  const std::pair<RowKind, td::ColorToken> colours[] = {
      {RowKind::string, td::ColorToken::ok},       {RowKind::number, td::ColorToken::warning},
      {RowKind::boolean, td::ColorToken::bloom},   {RowKind::null, td::ColorToken::textTertiary},
      {RowKind::object, td::ColorToken::textSecondary}, {RowKind::array, td::ColorToken::textSecondary},
  };
  // Object and array rows share the secondary text colour, while each scalar kind has its own
  // colour.
  for (const auto& [kind, token] : colours) EXPECT_EQ(value_color(kind), token);
}

}  // namespace
}  // namespace tonvel_ui::core
