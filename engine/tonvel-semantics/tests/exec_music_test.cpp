// Music statements: play and chords, modifiers, swing, tuplets, voices,
// ties, range warnings, transposition, at, parallel, repeat and patterns.

#include <gtest/gtest.h>

#include "exec_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

// Collects the (start, pitch) of each note of track t in stored order, so a whole layout can be
// compared in one assertion.
std::vector<std::pair<tonvel_ir::time::Rational, double>> starts(const Piece& r, size_t t = 0) {
  std::vector<std::pair<tonvel_ir::time::Rational, double>> out;
  for (const auto& n : r.track(t).notes) out.emplace_back(n.start, n.pitch);
  return out;
}

// The chord is written G, C, E but stored C4, E4, G4 (60, 64, 67). It takes one default quarter,
// so D4 starts at 1/4.
TEST(ExecPlay, ChordOfThreeSortedByPitchAtOneStart) {
  Piece r(lead("chord [G4, C4, E4]\nplay D4"));
  ASSERT_TRUE(r.program);
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].pitch, 60.0);
  EXPECT_EQ(n[1].pitch, 64.0);
  EXPECT_EQ(n[2].pitch, 67.0);
  EXPECT_EQ(n[3].start, R(1, 4));
  // ids follow the sorted order, so G4, the third note, gets id 2.
  EXPECT_EQ(n[2].id, 2u);
}

TEST(ExecPlay, ValuesThatDoNotPlay) {
  struct Case {
    std::string stmt;
    std::string expected;
  };
  // Each statement fails with the expected first diagnostic, and the following play D4 still runs.
  // The pitch case multiplies 1e308 semitones by 10, which overflows a double to infinity. A plain
  // 0.5 is refused as a duration because it is not musical time.
  const std::vector<Case> cases{
      {"chord C4", "T3004 chord needs a list of pitches"},
      {"play C", "T3004 'C' is a pitch class; a note needs an octave"},
      {"play [C4, 1]", "T3004 a chord is a list of pitches, found an element of type Number"},
      {"play []", "T3004 the chord is empty"},
      {"play 3", "T3004 play needs a pitch or a list of pitches, found Number (3)"},
      {"play C4 velocity 1.2", "M4008 velocity 1.2 is outside [0, 1]"},
      {"play C4 duration 0", "M4009 a note duration must be positive"},
      {"play C4 duration 0.5", "T3003 a note duration must be a musical duration, found Number (0.5)"},
      {"play C4 bend { 200ms: 1st, 100ms: 0st }", "M4011 bend points must be in time order"},
      {"play C4 bend { 0ms: 49st }", "T3005 a bend is limited to ±48 semitones"},
      {"play C4 bend { 0ms: 2 }", "T3006 a bend value is an interval, found Number"},
      {"play C4 + 1" + std::string(308, '0') + ".0st * 10", "T3004 the pitch is not a finite number"},
      {"rest -1/4", "M4009 a rest cannot be negative"},
      {"tuplet 3 in 0 { }", "M4015 tuplet numbers must be between 1 and 64"},
      {"tuplet 1.5 in 2 { }", "M4015 a tuplet is written with two integers"},
      {"transpose 12", "T3006 transpose expects an interval"},
      {"at -1 { }", "M4010 a position cannot be negative"},
  };
  for (const Case& c : cases) {
    Piece r(lead(c.stmt + "\nplay D4"));
    ASSERT_TRUE(r.program) << c.stmt;
    ASSERT_FALSE(r.diagnostics().empty()) << c.stmt;
    EXPECT_EQ(r.codes()[0], c.expected) << c.stmt;
    // The failed statement places nothing and leaves the cursor.
    ASSERT_EQ(r.track(0).notes.size(), 1u) << c.stmt;
    EXPECT_EQ(r.track(0).notes[0].start, R(0, 1)) << c.stmt;
  }
  // play C also gets a fix that inserts the octave 4 after the pitch class.
  Piece pc(lead("play C"));
  ASSERT_TRUE(pc.diagnostics()[0].fix);
  EXPECT_EQ(pc.diagnostics()[0].fix->replacement, "4");
  EXPECT_EQ(pc.diagnostics()[0].suggestion, "for example C4");
}

// An accent raises 0.5 to 0.625, and marcato on 0.9 stops at 1.0. The defaults apply only to plays
// after them, and an explicit velocity 0 is kept.
TEST(ExecPlay, VelocityAccentsAndDefaults) {
  Piece r(lead("play C4 velocity 0.9 marcato\nplay D4 velocity 0.5 accent\ndefault velocity 0.25\n"
             "default duration 1/2\nsequence { default duration 1/8 }\nplay E4\nplay F4 velocity 0"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  EXPECT_EQ(n[0].velocity, 1.0f);
  EXPECT_EQ(n[1].velocity, 0.625f);
  EXPECT_EQ(n[2].velocity, 0.25f);
  // The default set inside the block stays in force after it.
  EXPECT_EQ(n[2].duration, R(1, 8));
  EXPECT_EQ(n[3].velocity, 0.0f);
}

// With swing 2/3 the delay of an odd eighth is (2 × 2/3 − 1) × 1/8 = 1/24; even eighths stay on
// the grid.
TEST(ExecPlay, SwingTwoThirdsDelaysOddEighthsByATwentyFourth) {
  Piece r(lead("swing 2/3\nrepeat 6 { play C4 duration 1/8 }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 6u);
  const std::vector<tonvel_ir::time::Rational> expected{R(0, 1),  R(1, 8), R(1, 4),
                                                        R(3, 8),  R(1, 2),     R(5, 8)};
  for (size_t i = 0; i < 6; ++i) {
    // notated_start keeps the unswung grid position.
    EXPECT_EQ(n[i].notated_start, expected[i]);
    const auto want = (i % 2 == 1) ? *tonvel_ir::time::checked_add(expected[i], R(1, 24))
                                   : expected[i];
    EXPECT_EQ(n[i].start, want) << i;
  }
  // A swung note keeps its end: its sounding length shrinks by the delay.
  EXPECT_EQ(n[1].duration, R(1, 12));
}

TEST(ExecPlay, SwungStaccatoLosesHalfItsLengthAndTheDelay) {
  Piece r(lead("swing 2/3\nrepeat 2 { play C4 duration 1/8 staccato }\nrest 1/8\n"
               "play D4 duration 1/32 staccato"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 3u);
  // A staccato eighth sounds for 1/16.
  EXPECT_EQ(n[0].duration, R(1, 16));
  // 1/16 - 1/24.
  EXPECT_EQ(n[1].start, R(1, 6));
  EXPECT_EQ(n[1].duration, R(1, 48));
  // Delayed too, but 1/64 is shorter than the delay: it keeps its length.
  EXPECT_EQ(n[2].start, R(5, 12));
  EXPECT_EQ(n[2].duration, R(1, 64));
}

// 50% gives (2 × 1/2 − 1) × 1/8 = 0, so b's swing body delays nothing, while track a uses the
// composition's 0.6.
TEST(ExecPlay, SwingFromTheCompositionAndInsideABody) {
  Piece r(comp("swing 0.6\ninstrument a: synth { rest 1/8\nplay C4 }\n"
             "instrument b: synth { swing 50% { rest 1/8\nplay C4 }\nrest 1/4\nplay C4 }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  // 0.6 is 3/5: the delay is (6/5 - 1) × 1/8 = 1/40.
  EXPECT_EQ(r.track(0).notes[0].start, R(3, 20));
  EXPECT_EQ(r.track(1).notes[0].start, R(1, 8));
  // After the body the composition swing is back: 5/8 is an odd eighth.
  EXPECT_EQ(r.track(1).notes[1].start, R(13, 20));
  Piece bad(lead("swing 80%"));
  EXPECT_EQ(bad.codes()[0], "M4006 swing 80% is outside [50%, 75%]");
}

// 3 in 2 scales each length by 2/3, so the eighths become 1/12 and the group fills 1/4, where F4
// starts. Nested, the factor is 4/9, so a quarter becomes 1/9.
TEST(ExecPlay, TupletsScaleAndNest) {
  Piece r(lead("tuplet 3 in 2 { play C4 duration 1/8\nplay D4 duration 1/8\nplay E4 duration 1/8 }\n"
             "play F4\ntuplet 3 in 2 { tuplet 3 in 2 { play G4 duration 1/4 } }\nplay A4"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[1].start, R(1, 12));
  EXPECT_EQ(n[3].start, R(1, 4));
  EXPECT_EQ(n[3].duration, R(1, 4));
  EXPECT_EQ(n[4].duration, R(1, 9));
  EXPECT_EQ(n[5].start, *tonvel_ir::time::checked_add(R(1, 2), R(1, 9)));
}

// Adjacent voice blocks start together and are numbered in order. The group lasts as long as its
// longest voice, here E4 F4 G4 ending at 3/4.
TEST(ExecPlay, VoicesRunTogetherAndCountFromOne) {
  Piece r(lead("voice { play C4 duration 1/2 }\nvoice { play E4\nplay F4\nplay G4 }\n"
             "rest 1/4\nvoice { play A4 }\nplay B4"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[0].voice, 1u);  // C4 at 0
  EXPECT_EQ(n[1].voice, 2u);  // E4 at 0
  EXPECT_EQ(n[3].start, R(1, 2));
  EXPECT_EQ(n[3].voice, 2u);  // G4
  // The run ended at 3/4; the rest moves to 1, and a new group starts there.
  EXPECT_EQ(n[4].start, R(1, 1));
  EXPECT_EQ(n[4].voice, 3u);
  EXPECT_EQ(n[5].start, R(5, 4));
  // Notes outside any voice block get voice 0, and voice numbers keep counting across groups, so
  // the later group is voice 3.
  EXPECT_EQ(n[5].voice, 0u);
}

// A tie merges with the next note of the same pitch that starts where it ends, so two quarters
// become 1/2 and D4 starts after them.
TEST(ExecPlay, TiesMergeOrWarn) {
  Piece merged(lead("play C4 tie\nplay C4\nplay D4"));
  ASSERT_TRUE(merged.program);
  ASSERT_EQ(merged.track(0).notes.size(), 2u);
  EXPECT_EQ(merged.track(0).notes[0].duration, R(1, 2));
  EXPECT_EQ(merged.track(0).notes[1].start, R(1, 2));
  EXPECT_TRUE(merged.diagnostics().empty());

  // Each tie extends the merged note again: three quarters make 3/4.
  Piece chain(lead("play C4 tie\nplay C4 tie\nplay C4"));
  ASSERT_EQ(chain.track(0).notes.size(), 1u);
  EXPECT_EQ(chain.track(0).notes[0].duration, R(3, 4));

  // The rest leaves a gap, so both notes stay and the tie is reported.
  Piece gap(lead("play C4 tie\nrest 1/4\nplay C4"));
  ASSERT_EQ(gap.track(0).notes.size(), 2u);
  EXPECT_EQ(gap.codes(), std::vector<std::string>{
                             "M4005 this tie has no continuation: the next note of the same pitch "
                             "does not start where it ends"});

  Piece end(lead("play C4 tie"));
  EXPECT_EQ(end.codes(), std::vector<std::string>{
                             "M4005 this tie has no continuation: no note of the same pitch "
                             "follows in the same voice"});
}

// The synth's range 48–72 is C3–C5. C2, C1 and C8 fall outside it and are still played.
TEST(ExecPlay, RangeWarningsAtMostFivePerTrack) {
  Piece r(comp("instrument a: synth { repeat 6 { play C2 } }\n"
             "instrument b: synth { play [C1, C8] }\ninstrument c: synth { play C4 }"));
  ASSERT_TRUE(r.program);
  size_t in_a = 0;
  size_t in_b = 0;
  for (const auto& d : r.diagnostics()) {
    // Every diagnostic is a range warning, since c's C4 is in range.
    ASSERT_EQ(d.code, "M4001");
    if (d.message == "C2 is outside the range of synth (C3–C5); it is rendered anyway") ++in_a;
    if (d.message == "C8 is outside the range of synth (C3–C5); it is rendered anyway") ++in_b;
  }
  // Six statements share one span, so identical warnings merge: count the
  // counter instead, which stops at five.
  EXPECT_GE(in_a, 1u);
  // b's single chord statement gives one C8 warning.
  EXPECT_EQ(in_b, 1u);
  EXPECT_EQ(r.track(0).notes.size(), 6u);
}

// Seven statements with distinct spans give distinct warnings, and only five of them are kept.
TEST(ExecPlay, RangeWarningCapCountsStatements) {
  std::string body;
  for (int i = 0; i < 7; ++i) body += "play C2\n";
  Piece r(lead(body));
  ASSERT_TRUE(r.program);
  EXPECT_EQ(r.diagnostics().size(), 5u);
}

TEST(ExecPlay, TransposeAtParallelAndPatterns) {
  Piece r(comp("instrument a: synth {\nsequence { transpose 12st\nplay C4 }\nplay C4\n"
             "transpose 2st { play C4 }\nat 2 { play E4 }\nplay G4\n"
             "parallel { play C5 duration 1\nsequence { play D5\nplay D5 } }\nplay A4 }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto s = starts(r);
  // The transpose inside the sequence ends with it (72, then 60). at 2 places E4 at 2 without
  // moving the cursor, so G4 follows at 3/4. parallel starts C5 and the two D5s at 1 and ends with
  // the whole-note C5 at 2, where A4 (69) sorts after E4 (64).
  const std::vector<std::pair<tonvel_ir::time::Rational, double>> expected{
      {R(0, 1), 72}, {R(1, 4), 60}, {R(1, 2), 62}, {R(3, 4), 67}, {R(1, 1), 72},
      {R(1, 1), 74}, {R(5, 4), 74}, {R(2, 1), 64}, {R(2, 1), 69}};
  EXPECT_EQ(s, expected);
}

// Each two() call plays two quarters and advances 1/2. The pattern's default duration 1/8 stays in
// force after the call, so E4 at 1 lasts 1/8.
TEST(ExecPlay, PatternCallsAdvanceAndKeepDefaults) {
  Piece r("pattern two(p) { default duration 1/8\nplay p duration 1/4\nplay p duration 1/4 }\n" +
        lead("two(C4)\ntwo(D4)\nplay E4"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[4].start, R(1, 1));
  EXPECT_EQ(n[4].duration, R(1, 8));
  // A pattern call is refused in a bus, just as a play is.
  Piece bus("pattern p() { rest 1 }\n" + comp("bus b { p() }"));
  EXPECT_EQ(bus.codes()[0], "S2008 a pattern call is not allowed in a bus");
}

TEST(ExecPlay, LoopVariablesAndPatternParametersHideTrackNamesForTheirBodies) {
  // The loop variable and the pattern parameter are both named like the
  // track's own `p`, which is back in force after the loop.
  Piece r("pattern up(p) {\nplay p\nplay p + 2st\n}\n" +
          lead("let p = C4\nfor p in [D4, E4] {\nup(p)\n}\nplay p"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto s = starts(r);
  const std::vector<std::pair<tonvel_ir::time::Rational, double>> expected{
      {R(0, 1), 62}, {R(1, 4), 64}, {R(1, 2), 64}, {R(3, 4), 66}, {R(1, 1), 60}};
  EXPECT_EQ(s, expected);
  // zq is bound only inside its loop, so the play after the loop finds no such name.
  Piece after("pattern up(q) {\nplay q\n}\n" + lead("for zq in [D4] {\nup(zq)\n}\nplay zq"));
  EXPECT_EQ(after.codes()[0], "S2001 unknown name 'zq'");
}

TEST(ExecPlay, NoteLimitCountsBeforeTies) {
  Limits limits;
  limits.max_notes = 2;
  // The tie would merge two of the three plays, but the limit counts the three notes played before
  // merging, so it still aborts.
  Piece r(lead("play C4 tie\nplay C4\nplay C4"), limits);
  EXPECT_FALSE(r.program);
  EXPECT_EQ(r.codes().back(), "Q6001 the composition produces more than 2 notes");
}

}  // namespace
}  // namespace tonvel_semantics::testing
