#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tonvel_ui/core/piece_end.hpp"

using tonvel_ui::core::PieceEnd;

namespace {

constexpr double kEnd = 10.0;
constexpr double kLoud = 0.5;
// Just above and at -90 dBFS.
constexpr double kAudible = 3.2e-5;
constexpr double kSilent = 3.1e-5;

struct Look {
  double position;
  double loudest;
  bool ended;
};

void walk(PieceEnd& end, const std::vector<Look>& looks) {
  for (const Look& l : looks) EXPECT_EQ(end.ended(kEnd, l.position, l.loudest), l.ended) << l.position;
}

}  // namespace

// Positions are binary fractions, so that the differences are exact.
TEST(PieceEnd, EndsOnceTheTailHasBeenSilentForAQuarterSecondAfterTheBody) {
  PieceEnd end;
  walk(end, {
                {9.875, kLoud, false},
                {10.0, kLoud, false},       // the body is over; the tail still sounds
                {10.125, kAudible, false},  // just above -90 dBFS is not silence
                {10.25, kSilent, false},    // silent since 10.125
                {10.3125, kSilent, false},  // for 0.1875 s
                {10.375, kSilent, true},    // for 0.25 s
            });
}

TEST(PieceEnd, ASilenceBeforeTheEndStopsPlaybackAtTheEnd) {
  PieceEnd end;
  walk(end, {{9.0, kLoud, false}, {9.5, 0, false}, {9.875, 0, false}, {10.0, 0, true}});
}

TEST(PieceEnd, ATailThatNeverFallsSilentEndsThirtySecondsAfterTheBody) {
  PieceEnd end;
  walk(end, {{9.0, kLoud, false}, {39.875, kLoud, false}, {40.0, kLoud, true}});
}

TEST(PieceEnd, AJumpBackOrARestartBeginsTheSilenceAgain) {
  {
    // A seek back: what was heard before the jump is not silence after it.
    PieceEnd end;
    walk(end, {{10.125, 0, false}, {10.3125, 0, false}, {10.25, 0, false}, {10.375, 0, false}, {10.5, 0, true}});
  }
  {
    PieceEnd end;
    walk(end, {{10.0, 0, false}, {10.125, 0, false}});
    end.restart();
    walk(end, {{10.25, 0, false}, {10.375, 0, false}, {10.5, 0, true}});
  }
}

TEST(PieceEnd, NotANumberIsLoudAndNeverAnEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PieceEnd end;
  walk(end, {{10.0, 0, false}, {10.125, nan, false}, {10.25, 0, false}, {10.375, 0, true}});
  PieceEnd other;
  walk(other, {{nan, 0, false}, {nan, 0, false}});
}
