// Audio clips with their asset paths, and automation lanes with targets and
// positions.

#include <gtest/gtest.h>

#include "exec_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

using tonvel_ir::music::AutomationTarget;

// Each case pairs a path with the message exec::asset_path_problem must return, and an empty
// expectation means the path is accepted; the boundary pair shows 512 bytes pass and 513 fail, and
// a lone 0xff byte passes while the two-byte sequence just before it is refused as a control
// character.
TEST(ExecClips, AssetPathRules) {
  // These shared messages are compared with EXPECT_EQ, so they must match the produced text
  // character for character.
  const std::string rel = "only paths relative to the project's assets directory are allowed";
  const std::string ctl = "the path contains a backslash or a control character";
  const std::string comp_ = "the path contains '..', '.' or an empty component";
  struct Case {
    std::string path;
    std::optional<std::string> problem;
  };
  const std::vector<Case> cases{
      {"drums/loop.wav", std::nullopt},
      {"a/b/c/d.wav", std::nullopt},
      {"loop.wav", std::nullopt},
      {"", "the path is empty"},
      {std::string(512, 'a'), std::nullopt},
      {std::string(513, 'a'), "the path is longer than 512 bytes"},
      {"/etc/passwd", rel},
      {"~/x.wav", rel},
      {"C:/x.wav", rel},
      {"a\\b.wav", ctl},
      {std::string("a\0b", 3), ctl},
      {"a\tb.wav", ctl},
      {"a\x7f.wav", ctl},
      {"a\xc2\x85.wav", ctl},
      {"a//b.wav", comp_},
      {"a/", comp_},
      {"./a.wav", comp_},
      {"a/../b.wav", comp_},
      {"..", comp_},
      {"a\xff.wav", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = exec::asset_path_problem(c.path);
    if (c.problem) {
      // ASSERT_TRUE ends the whole test at the first path that should be refused but is not, so
      // later cases go unchecked.
      ASSERT_TRUE(got) << c.path;
      EXPECT_EQ(*got, *c.problem) << c.path;
    } else {
      // The streamed message is only evaluated when the expectation fails, that is when got holds
      // a value, so dereferencing it there is valid.
      EXPECT_FALSE(got) << c.path << ": " << *got;
    }
  }
}

// Of the four clips only two survive: the one with the '..' path and the one with the unknown
// 'volume' option are reported and dropped, which is why the clip count is 2 while three codes are
// emitted.
TEST(ExecClips, ClipsInAudioTracks) {
  Piece r(comp("audio v { rest 1\nclip \"a.wav\"\nclip \"b.wav\" at 2bars gain -6dB offset 1s "
             "length 2s fade_in 10ms fade_out 20ms\nclip \"../c.wav\"\nclip \"d.wav\" volume 1 }"));
  ASSERT_TRUE(r.program);
  const auto& clips = r.track(0).clips;
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].start, R(0, 1));  // rest is not allowed in an audio track
  // A clip without a length option leaves length_sec empty rather than zero.
  EXPECT_FALSE(clips[0].length_sec);
  EXPECT_EQ(clips[1].start, R(2, 1));
  // Two bars map to 4.0 seconds, so one bar lasts 2 seconds under this fixture's defaults.
  EXPECT_DOUBLE_EQ(clips[1].start_sec, 4.0);
  EXPECT_EQ(clips[1].gain_db, -6.0);
  EXPECT_EQ(clips[1].offset_sec, 1.0);
  EXPECT_EQ(clips[1].length_sec, 2.0);
  EXPECT_DOUBLE_EQ(clips[1].fade_in_sec, 0.01);
  EXPECT_DOUBLE_EQ(clips[1].fade_out_sec, 0.02);
  const auto codes = r.codes();
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[1], "I7005 unsafe asset path: the path contains '..', '.' or an empty component");
  EXPECT_EQ(codes[2], "S2009 unknown clip option 'volume'");
}

// Point positions are offsets from the cursor: after rest 1 the cursor sits at bar 1, so point 0
// lands at R(1,1), or 2.0 seconds, and point 1 at R(2,1).
TEST(ExecAutomation, PointsAreRelativeToTheCursor) {
  Piece r(lead("rest 1\nautomate gain { 0: -6dB, 1: 0dB step }\nautomate pan { 0: 0, 0: 1 exp }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& lanes = r.track(0).automation;
  ASSERT_EQ(lanes.size(), 2u);
  EXPECT_EQ(lanes[0].target, AutomationTarget{AutomationTarget::Gain{}});
  EXPECT_EQ(lanes[0].points[0].at, R(1, 1));
  EXPECT_DOUBLE_EQ(lanes[0].points[0].at_sec, 2.0);
  EXPECT_EQ(lanes[0].points[0].value, -6.0);
  EXPECT_EQ(lanes[0].points[1].at, R(2, 1));
  EXPECT_EQ(lanes[0].points[1].curve, tonvel_ir::music::Curve::Step);
  // The pan lane puts both points at 0, so equal positions are accepted; only a later point that
  // comes earlier is refused.
  EXPECT_EQ(lanes[1].points[1].curve, tonvel_ir::music::Curve::Exponential);
  // The count covers every lane on the track: 2 gain points plus 2 pan points.
  EXPECT_EQ(r.program->stats.automation_points, 4u);
}

// The bracket index counts only effects with that name, from zero, while EffectParam stores the
// position in the whole strip: eq[1] is the second eq at strip position 2, a bare eq is the first
// at position 0, and reverb sits at position 1.
TEST(ExecAutomation, EffectIndexChoosesAmongEffectsOfOneName) {
  Piece r(lead("effects { eq, reverb, eq }\nautomate eq[1].gain { 0: -3dB }\n"
             "automate eq.gain { 0: 3dB }\nautomate reverb.mix { 0: 0.5 }\n"
             "automate instrument.cutoff { 0: 500Hz }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  EXPECT_TRUE(r.diagnostics().empty()) << ::testing::PrintToString(r.codes());
  const auto& lanes = r.track(0).automation;
  ASSERT_EQ(lanes.size(), 4u);
  EXPECT_EQ(lanes[0].target, (AutomationTarget{AutomationTarget::EffectParam{2, "gain"}}));
  EXPECT_EQ(lanes[1].target, (AutomationTarget{AutomationTarget::EffectParam{0, "gain"}}));
  EXPECT_EQ(lanes[2].target, (AutomationTarget{AutomationTarget::EffectParam{1, "mix"}}));
  EXPECT_EQ(lanes[3].target, (AutomationTarget{AutomationTarget::InstrumentParam{"cutoff"}}));
}

TEST(ExecAutomation, RefusedTargetsAndPoints) {
  struct Case {
    std::string source;
    std::string expected;
  };
  // Only the first diagnostic is compared; with two reverbs, reverb[2] is out of range because the
  // index starts at zero.
  const std::vector<Case> cases{
      {comp("master { automate pan { 0: 0 } }"), "S2009 'pan' cannot be automated"},
      {lead("automate volume { 0: 0 }"), "S2009 'volume' cannot be automated"},
      {comp("audio v { automate instrument.cutoff { 0: 1Hz } }"),
       "S2008 only instrument tracks have instrument parameters"},
      {lead("automate instrument.voices { 0: 2 }"),
       "T3014 parameter 'voices' of model 'synth' cannot be automated"},
      {lead("automate instrument.cutof { 0: 2Hz }"),
       "S2023 unknown parameter of model 'synth' 'cutof'"},
      {lead("effects { reverb }\nautomate reverb.mode { 0: 1 }"),
       "T3014 parameter 'mode' of effect 'reverb' cannot be automated"},
      {lead("effects { reverb, reverb }\nautomate reverb[2].size { 0: 1 }"),
       "S2001 this strip has no effect 'reverb' number 2"},
      {lead("effects { reverb }\nautomate reverbb.size { 0: 1 }"),
       "S2001 this strip has no effect 'reverbb'"},
      {lead("automate gain { }"), "M4011 an automation needs at least one point"},
      {lead("automate gain { 1/2: 0dB, 1/4: 0dB }"), "M4011 automation points must be in time order"},
      {lead("automate gain { 0: 30dB }"), "T3005 gain = 30 is outside [-120, 24]"},
      {lead("automate gain { -1/4: 0dB }"), "M4010 a position cannot be negative"},
      {lead("automate gain { 0: 0dB smooth }"), "S2001 unknown curve 'smooth'"},
  };
  for (const auto& c : cases) {
    Piece r(c.source);
    ASSERT_FALSE(r.diagnostics().empty()) << c.source;
    EXPECT_EQ(r.codes()[0], c.expected) << c.source;
    // A refused lane must not be added; the check is guarded because a piece may produce no
    // program or no tracks, and track(0) needs one.
    if (r.program && !r.program->tracks.empty()) {
      EXPECT_TRUE(r.track(0).automation.empty()) << c.source;
    }
  }
  // A near-miss effect name carries a fix whose replacement is the closest existing effect name.
  Piece near(lead("effects { reverb }\nautomate reverbb.size { 0: 1 }"));
  ASSERT_TRUE(near.diagnostics()[0].fix);
  EXPECT_EQ(near.diagnostics()[0].fix->replacement, "reverb");
}

}  // namespace
}  // namespace tonvel_semantics::testing
