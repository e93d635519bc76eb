/*
 * Checks how the tempo map writes beat units as note values and builds its Tempo, Time signatures
 * and Markers tables from a timeline, one row per entry in the order given.
 */
#include "tonvel_ui/core/tempo_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tonvel_ui::core {
namespace {

using Row = std::vector<std::string>;

// A unit that is the reciprocal of a whole number reads as 1/n, and 1/3 does too despite rounding.
// Other units, and zero, infinity and NaN, fall back to plain number text.
TEST(TempoMap, BeatUnitsAsNoteValues) {
  const std::pair<double, const char*> cases[] = {
      {0.25, "1/4"},  {0.125, "1/8"}, {1, "1/1"},    {0.2, "1/5"},  {1.0 / 3.0, "1/3"},
      {0.375, "0.375"}, {2, "2"},     {0.3, "0.3"},  {0, "0"},      {1e-300, "1e-300"},
      {std::numeric_limits<double>::infinity(), "inf"}, {std::nan(""), "nan"},
  };
  for (const auto& [unit, text] : cases) EXPECT_EQ(beat(unit), text) << unit;
}

TEST(TempoMap, Tables) {
  tonvel_bridge::Timeline t;
  t.tempo = {{0, 0, 120, 0.25, false}, {75.5, 12.5, 96.5, 0.375, true}};
  // Rows keep their input order, so the signature at 4 s comes before the one at -1 s. That one's
  // time shows as 0:00.000 and its position of 1/3 as 0.3333.
  t.signatures = {{4, 2, 6, 8}, {-1, 1.0 / 3.0, 4, 4}};
  t.markers = {{"<b>Chorus</b>", std::numeric_limits<double>::quiet_NaN()}};
  const auto tables = tempo_tables(t);
  EXPECT_EQ(tables[0].title, "Tempo");
  EXPECT_EQ(tables[0].headers, (std::vector<std::string_view>{"Time", "Position", "BPM", "Beat", "Until next"}));
  EXPECT_EQ(tables[0].rows, (std::vector<Row>{{"0:00.000", "0", "120.000", "1/4", "constant"},
                                              {"1:15.500", "12.5", "96.500", "0.375", "ramp to next"}}));
  EXPECT_EQ(tables[1].title, "Time signatures");
  EXPECT_EQ(tables[1].rows, (std::vector<Row>{{"0:04.000", "2", "6/8"}, {"0:00.000", "0.3333", "4/4"}}));
  EXPECT_EQ(tables[2].title, "Markers");
  EXPECT_EQ(tables[2].headers, (std::vector<std::string_view>{"Time", "Name"}));
  EXPECT_EQ(tables[2].rows, (std::vector<Row>{{"–:––", "<b>Chorus</b>"}}));
  const auto empty = tempo_tables(tonvel_bridge::Timeline());
  for (const auto& table : empty) EXPECT_TRUE(table.rows.empty()) << table.title;
}

}  // namespace
}  // namespace tonvel_ui::core
