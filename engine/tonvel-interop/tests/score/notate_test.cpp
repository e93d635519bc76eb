// Durations written as note values: plain, dotted, tuplets and quantised.

#include <gtest/gtest.h>

#include "score/notate.hpp"
#include "support/programs.hpp"

namespace tonvel_interop::score {
namespace {

using testing::R;

struct Case {
  Rational d;
  // Per piece: duration, type, dots, tuplet actual (0 for none).
  std::vector<std::tuple<Rational, NoteType, int, int>> pieces;
  Rational remainder;
};

TEST(SplitNotatable, WritesDurationsLongestValueFirst) {
  using NT = NoteType;
  const std::vector<Case> cases{
      {R(1, 4), {{R(1, 4), NT::Quarter, 0, 0}}, R(0, 1)},
      {R(3, 8), {{R(3, 8), NT::Quarter, 1, 0}}, R(0, 1)},
      {R(7, 8), {{R(7, 8), NT::Half, 2, 0}}, R(0, 1)},
      {R(3, 2), {{R(3, 2), NT::Whole, 1, 0}}, R(0, 1)},
      {R(5, 4), {{R(1, 1), NT::Whole, 0, 0}, {R(1, 4), NT::Quarter, 0, 0}}, R(0, 1)},
      {R(15, 16), {{R(3, 4), NT::Half, 1, 0}, {R(3, 16), NT::Eighth, 1, 0}}, R(0, 1)},
      {R(3, 1), {{R(3, 2), NT::Whole, 1, 0}, {R(3, 2), NT::Whole, 1, 0}}, R(0, 1)},
      // A double dot ends a duration; it needs at least a 32nd.
      {R(7, 32), {{R(7, 32), NT::Eighth, 2, 0}}, R(0, 1)},
      {R(7, 128), {{R(7, 128), NT::ThirtySecond, 2, 0}}, R(0, 1)},
      {R(7, 256), {{R(3, 128), NT::SixtyFourth, 1, 0}}, R(1, 256)},
      // A 128th never has a dot; below a 128th nothing is written.
      {R(3, 256), {{R(1, 128), NT::OneTwentyEighth, 0, 0}}, R(1, 256)},
      {R(1, 256), {}, R(1, 256)},
      {R(0, 1), {}, R(0, 1)},
      {R(-1, 4), {}, R(0, 1)},
      // Tuplets: the real length, the written value in the tuplet's time.
      {R(1, 12), {{R(1, 12), NT::Eighth, 0, 3}}, R(0, 1)},
      {R(1, 6), {{R(1, 6), NT::Quarter, 0, 3}}, R(0, 1)},
      {R(1, 20), {{R(1, 20), NT::Sixteenth, 0, 5}}, R(0, 1)},
      {R(1, 10), {{R(1, 10), NT::Eighth, 0, 5}}, R(0, 1)},
      {R(1, 28), {{R(1, 28), NT::Sixteenth, 0, 7}}, R(0, 1)},
      {R(5, 6), {{R(2, 3), NT::Whole, 0, 3}, {R(1, 6), NT::Quarter, 0, 3}}, R(0, 1)},
      {R(1, 384), {}, R(1, 384)},
      // No tuplet fits: the 128ths that fit, the rest quantised.
      {R(1, 9), {{R(7, 64), NT::Sixteenth, 2, 0}}, R(1, 576)},
      {R(1, 15), {{R(1, 16), NT::Sixteenth, 0, 0}}, R(1, 240)},
      // 11/128 is a sixteenth and a dotted 64th; 1/11 - 11/128 = 7/1408.
      {R(1, 11), {{R(1, 16), NT::Sixteenth, 0, 0}, {R(3, 128), NT::SixtyFourth, 1, 0}},
       R(7, 1408)},
  };
  for (const Case& c : cases) {
    std::vector<NotatedPiece> pieces;
    const Rational rest = split_notatable(c.d, pieces);
    SCOPED_TRACE(c.d.text());
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const auto& [duration, type, dots, actual] = c.pieces[i];
      EXPECT_EQ(pieces[i].duration, duration) << i;
      EXPECT_EQ(pieces[i].note_type, type) << i;
      EXPECT_EQ(pieces[i].dots, dots) << i;
      EXPECT_EQ(pieces[i].tuplet ? pieces[i].tuplet->actual : 0, actual) << i;
    }
    EXPECT_EQ(rest, c.remainder);
  }
}

TEST(SplitNotatable, TupletsCarryTheirNormalNumber) {
  std::vector<NotatedPiece> pieces;
  split_notatable(R(1, 12), pieces);
  split_notatable(R(1, 20), pieces);
  split_notatable(R(1, 28), pieces);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].tuplet, (Tuplet{3, 2}));
  EXPECT_EQ(pieces[1].tuplet, (Tuplet{5, 4}));
  EXPECT_EQ(pieces[2].tuplet, (Tuplet{7, 4}));
}

}  // namespace
}  // namespace tonvel_interop::score
