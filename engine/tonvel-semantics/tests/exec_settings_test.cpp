// Composition-level statements and strip settings.

#include <gtest/gtest.h>

#include "exec_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

// One refused source paired with the "code message" of its first diagnostic.
struct SettingCase {
  std::string source;
  std::string expected;  // first diagnostic, "code message"
};

TEST(ExecSettings, RefusedValues) {
  // Signature numerators 0 and 65 are refused, as is the denominator 6 in 5/6.
  const std::vector<SettingCase> cases{
      {comp("tempo 120"), "T3006 tempo expects a value in bpm, found Number"},
      {comp("tempo 1200bpm"), "M4003 tempo 1200 bpm is outside [1, 1000]"},
      {comp("tempo 90bpm ramp 0"), "M4009 the ramp length must be positive"},
      {comp("key C majr"), "S2001 unknown mode 'majr'"},
      {comp("signature 5/6"), "M4007 5/6 is not a valid signature"},
      {comp("signature 0/4"), "M4007 0/4 is not a valid signature"},
      {comp("signature 65/4"), "M4007 65/4 is not a valid signature"},
      {comp("seed -1"), "T3005 the seed is a non-negative integer, found -1"},
      {comp("seed 2.5"), "T3005 the seed is a non-negative integer, found 2.5"},
      {comp("tuning 200Hz"), "M4016 tuning 200 Hz is outside [220, 880] Hz (it is the frequency of A4)"},
      {comp("tuning 440"), "T3006 tuning expects a frequency, found Number"},
      {comp("swing C4"), "T3006 swing expects a ratio, found Pitch"},
      {comp("swing 60% of 0"), "M4009 the swing unit must be positive"},
      {comp("marker 3"), "T3006 a marker name is a string, found Number"},
      {comp("marker \"x\" at -1"), "M4010 a position cannot be negative"},
      {comp("master { sample_rate 44100.5Hz }"), "M4012 44100.5 Hz is not a supported sample rate"},
      {comp("master { sample_rate 3 }"), "T3006 sample_rate expects a frequency, found Number"},
      {comp("master { peak_limit 0.5dB }"), "M4013 peak_limit 0.5 dB is outside [-60, 0] dBFS"},
      {comp("master { peak_limit true }"), "T3006 peak_limit expects a level in dB or `off`, found Bool"},
      {comp("master { pan 0 }"), "S2009 'pan' is not a setting of the master"},
      {comp("bus b { solo }"), "S2009 'solo' is not a setting of a bus"},
      {comp("bus b { gain 30dB }"), "T3005 gain 30 dB is outside [-120, 24] dB"},
      {comp("bus b { pan 2 }"), "T3005 pan is a number in [-1, 1], found 2"},
      {comp("bus b { mute 1 }"), "T3006 'mute' is on or off (true/false), found Number"},
      {comp("bus b { output \"x\" }"), "T3006 output expects the name of a bus"},
      {comp("bus b { gain }"), "P1005 'gain' needs a value"},
      {comp("bus b { send c -130dB }\nbus c { }"), "T3005 the send level -130 dB is outside [-120, 24] dB"},
      {lead("articulation stacato"), "S2001 unknown articulation 'stacato'"},
      {lead("score_transposition 49"), "T3005 score_transposition is a whole number of semitones within ±48, found 49"},
      {lead("gai -3dB"), "S2009 'gai' is not a setting of an instrument track"},
      {comp("bus b { }\nbus b { }"), "S2011 bus 'b' is declared twice"},
  };
  // Only the first diagnostic is compared; later ones and the program are not checked.
  for (const SettingCase& c : cases) {
    Piece r(c.source);
    ASSERT_FALSE(r.diagnostics().empty()) << c.source;
    EXPECT_EQ(r.codes()[0], c.expected) << c.source;
  }
}

// A near miss gets "did you mean" with a replacing fix. 'solo' in a bus instead lists the bus's
// settings, and a refused sample rate lists the supported ones.
TEST(ExecSettings, SuggestionsOfTheSettingError) {
  Piece close(lead("gai -3dB"));
  EXPECT_EQ(close.diagnostics()[0].suggestion, "did you mean 'gain'?");
  ASSERT_TRUE(close.diagnostics()[0].fix);
  EXPECT_EQ(close.diagnostics()[0].fix->replacement, "gain");
  Piece far(comp("bus b { solo }"));
  EXPECT_EQ(far.diagnostics()[0].suggestion,
            "available here: gain, pan, mute, output, send, effects, automate");
  Piece rate(comp("master { sample_rate 44100.5Hz }"));
  EXPECT_EQ(rate.diagnostics()[0].suggestion,
            "supported: 44100, 48000, 88200, 96000, 176400, 192000");
}

TEST(ExecSettings, SignaturesFallOnBarLines) {
  // lead()'s second argument sets 7/8 at composition level.
  Piece ok(lead("signature 3/4\nplay C4 duration 7/8", "signature 7/8"));
  ASSERT_TRUE(ok.program) << ::testing::PrintToString(ok.codes());
  // 7/8 at 0 replaced 4/4; the track's 3/4 lands at 0 too and replaces it.
  ASSERT_EQ(ok.program->signatures.size(), 1u);
  EXPECT_EQ(ok.program->signatures[0].numerator, 3u);

  // rest 7/8 reaches the end of the first 7/8 bar, so 3/4 starts a second entry at 7/8.
  Piece later(lead("rest 7/8\nsignature 3/4\nplay C4", "signature 7/8"));
  ASSERT_TRUE(later.program);
  ASSERT_EQ(later.program->signatures.size(), 2u);
  EXPECT_EQ(later.program->signatures[1].at, R(7, 8));

  Piece inside(lead("rest 1/2\nsignature 3/4\nplay C4", "signature 7/8"));
  ASSERT_FALSE(inside.diagnostics().empty());
  EXPECT_EQ(inside.codes()[0],
            "M4002 a signature change must fall on a bar line; position 1/2 is inside a 7/8 bar");
  // The refused change is dropped, leaving only the 7/8.
  EXPECT_EQ(inside.program->signatures.size(), 1u);

  Piece small(comp("signature 4/64"));
  // 4/64 is accepted: the only diagnostic is the silent-composition warning.
  EXPECT_TRUE(small.diagnostics().size() == 1u && small.has("M4014"));
}

TEST(ExecSettings, StripSettingsReachTheProgram) {
  // A bare mute turns mute on, and articulation applies to the notes played after it. The second
  // master block's 0dB replaces -3dB, and seed 3.0 is accepted as the integer 3.
  Piece r(comp("instrument a: synth { gain -3dB\npan -0.5\nmute\nsolo false\n"
             "score_transposition -2\narticulation staccato\nplay C4 }\n"
             "bus b { mute true\npan 1 }\nmaster { gain -1dB\npeak_limit -3dB }\n"
             "master { peak_limit 0dB }\nseed 3.0"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  EXPECT_TRUE(r.diagnostics().empty()) << ::testing::PrintToString(r.codes());
  const auto& t = r.track(0);
  EXPECT_EQ(t.gain_db, -3.0);
  EXPECT_EQ(t.pan, -0.5);
  EXPECT_TRUE(t.mute);
  EXPECT_FALSE(t.solo);
  EXPECT_EQ(t.score_transposition, -2);
  EXPECT_EQ(t.notes[0].articulation, tonvel_ir::music::Articulation::Staccato);
  EXPECT_TRUE(r.program->buses[0].mute);
  EXPECT_EQ(r.program->buses[0].pan, 1.0);
  EXPECT_EQ(r.program->master.gain_db, -1.0);
  EXPECT_EQ(r.program->master.peak_limit_db, 0.0);
  EXPECT_EQ(r.program->seed, 3u);
}

TEST(ExecSettings, MuteStaysWhenItsValueIsRefused) {
  Piece r(comp("bus b { mute\nmute 2 }"));
  ASSERT_TRUE(r.program);
  // The refused mute 2 leaves the earlier bare mute in force.
  EXPECT_TRUE(r.program->buses[0].mute);
}

TEST(ExecSettings, SecondBusOfANameDoesNotRun) {
  // The second bus b is reported but its body does not run, so the first bus's -6 dB stays.
  Piece r(comp("bus b { gain -6dB }\nbus b { gain -12dB }"));
  ASSERT_TRUE(r.program);
  ASSERT_EQ(r.program->buses.size(), 1u);
  EXPECT_EQ(r.program->buses[0].gain_db, -6.0);
  EXPECT_EQ(r.diagnostics()[0].related.size(), 1u);
}

}  // namespace
}  // namespace tonvel_semantics::testing
