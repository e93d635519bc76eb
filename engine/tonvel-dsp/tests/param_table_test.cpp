// The compile-time checks of the parameter model must refuse tables that
// do not follow their enum, and the choice tables must map positions as
// written.

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "tonvel_dsp/params/param_table.hpp"

namespace {

using namespace tonvel_dsp::params;

// Three parameter ids and a trailing Count; the tables below give one row for each of A, B and C.
enum class P : uint32_t { A, B, C, Count };
// The values 3 and 7 differ from the positions 0 and 1, so the checks show that choice_value maps
// by position in the table, not by the enum's number.
enum class Shade : uint8_t { Dark = 3, Light = 7 };

constexpr ChoiceRow<Shade> kShades[] = {{"dark", Shade::Dark}, {"light", Shade::Light}};

TEST(ParamTable, FollowsRefusesMissingOrMisplacedRows) {
  constexpr std::array kGood{num(P::A, "a", ParamUnit::Ratio, true, "", 0, 1, 0),
                             num(P::B, "b", ParamUnit::Ratio, true, "", 0, 1, 0),
                             num(P::C, "c", ParamUnit::Ratio, true, "", 0, 1, 0)};
  static_assert(follows<P>(kGood));
  // The same rows in another order are refused, so a row's place in the table matters, not only
  // its presence.
  constexpr std::array kSwapped{kGood[0], kGood[2], kGood[1]};
  static_assert(!follows<P>(kSwapped));
  // A table without the row for C is refused.
  constexpr std::array kShort{kGood[0], kGood[1]};
  static_assert(!follows<P>(kShort));
  // Parts joined in order keep their ids.
  constexpr auto kJoined = join(std::array{kGood[0]}, std::array{kGood[1], kGood[2]});
  static_assert(follows<P>(kJoined));
  EXPECT_EQ(param_descs(kJoined).size(), 3u);
}

TEST(ParamTable, ChoiceRowsMapPositionsAndDocuments) {
  static_assert(choice_names(kShades)[1] == "light");
  EXPECT_EQ(choice_value<Shade>(kShades, 0), Shade::Dark);
  EXPECT_EQ(choice_value<Shade>(kShades, 1), Shade::Light);
  // A position past the last row gives an empty optional.
  EXPECT_FALSE(choice_value<Shade>(kShades, 2).has_value());
  // Accepts text giving each position and name in table order; a misspelt name, a missing entry,
  // swapped positions and an extra entry are each refused.
  static_assert(documents_choices("0 dark, 1 light.", kShades));
  static_assert(!documents_choices("0 dark, 1 lite.", kShades));
  static_assert(!documents_choices("0 dark.", kShades));
  static_assert(!documents_choices("1 dark, 0 light.", kShades));
  static_assert(!documents_choices("0 dark, 1 light, 2 grey.", kShades));
}

}  // namespace
