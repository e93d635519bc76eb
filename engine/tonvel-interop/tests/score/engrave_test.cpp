// The engraving pass: rests split at beats, accidentals per measure, beams
// by beat and stem directions.

#include <gtest/gtest.h>

#include "score/engrave.hpp"
#include "support/programs.hpp"
#include "tonvel_interop/score/build.hpp"

namespace tonvel_interop::score {
namespace {

using testing::note;
using testing::program;
using testing::Program;
using testing::Track;
using testing::R;
using testing::track;
using tonvel_ir::music::NoteEvent;
using tonvel_ir::time::SignaturePoint;

// Notes of `length` one after another from 0 in program voice 0.
std::vector<NoteEvent> run(Rational length, std::vector<double> pitches, Rational from = {}) {
  std::vector<NoteEvent> out;
  Rational at = from;
  for (double p : pitches) {
    out.push_back(note(at, length, p));
    at = *tonvel_ir::time::checked_add(at, length);
  }
  return out;
}

// The score of one track of `notes` in num/den.
Score engraved_notes(std::vector<NoteEvent> notes, std::uint32_t num = 4, std::uint32_t den = 4) {
  Program p = program({track("a", std::move(notes))});
  p.signatures = {SignaturePoint{R(0, 1), num, den}};
  return build_score(p);
}

std::vector<Beam> beams_of(const std::vector<Element>& voice) {
  std::vector<Beam> out;
  for (const Element& e : voice) out.push_back(e.beam);
  return out;
}

const std::vector<Element>& voice_of(const Score& s, std::size_t measure = 0, std::size_t v = 0) {
  return s.parts.at(0).measures.at(measure).voices.at(v);
}

TEST(Beat, CompoundEighthMetresCountDottedQuarters) {
  auto beat = [](std::uint32_t num, std::uint32_t den) {
    MeasureInfo m;
    m.numerator = num;
    m.denominator = den;
    return beat_of(m);
  };
  EXPECT_EQ(beat(6, 8), R(3, 8));
  EXPECT_EQ(beat(9, 8), R(3, 8));
  EXPECT_EQ(beat(12, 8), R(3, 8));
  EXPECT_EQ(beat(3, 8), R(1, 8));
  EXPECT_EQ(beat(12, 16), R(1, 16));
  EXPECT_EQ(beat(4, 4), R(1, 4));
  EXPECT_EQ(beat(2, 1), R(1, 1));
}

TEST(Beams, GroupEighthsAndShorterWithinABeat) {
  using B = Beam;
  const B b = B::Begin, c = B::Continue, e = B::End, n = B::None;
  struct Case {
    const char* what;
    Score score;
    std::vector<Beam> expected;
  };
  const std::vector<double> six{60, 62, 64, 65, 67, 69};
  const std::vector<Case> cases{
      {"6/8: two groups of three", engraved_notes(run(R(1, 8), six), 6, 8), {b, c, e, b, c, e}},
      {"3/4: three pairs", engraved_notes(run(R(1, 8), six), 3, 4), {b, e, b, e, b, e}},
      {"4/4: pairs of eighths", engraved_notes(run(R(1, 8), {60, 62, 64, 65, 67, 69, 71, 72})),
       {b, e, b, e, b, e, b, e}},
      {"4/4: sixteenths by four, then a quarter and a half",
       engraved_notes([] {
         auto notes = run(R(1, 16), {60, 62, 64, 65});
         notes.push_back(note(R(1, 4), R(1, 4), 67));
         notes.push_back(note(R(1, 2), R(1, 2), 69));
         return notes;
       }()),
       {b, c, c, e, n, n}},
      {"2/4: a lone eighth after a rest is not beamed",
       engraved_notes([] {
         auto notes = run(R(1, 16), {60, 62, 64, 65});
         notes.push_back(note(R(3, 8), R(1, 8), 67));
         return notes;
       }(), 2, 4),
       {b, c, c, e, n, n}},
  };
  for (const Case& k : cases) EXPECT_EQ(beams_of(voice_of(k.score)), k.expected) << k.what;
}

TEST(Stems, OneVoiceFollowsTheHeadFarthestFromTheMiddleLine) {
  // Treble: B4 is the middle line (down), A4 just below it (up).
  EXPECT_FALSE(voice_of(engraved_notes({note(R(0, 1), R(1, 1), 71)}))[0].stem_up);
  EXPECT_TRUE(voice_of(engraved_notes({note(R(0, 1), R(1, 1), 69)}))[0].stem_up);
  // A beamed pair shares one direction: C4 is 6 below, C6 8 above.
  const Score pair = engraved_notes(run(R(1, 8), {60, 84}));
  EXPECT_FALSE(voice_of(pair)[0].stem_up);
  EXPECT_FALSE(voice_of(pair)[1].stem_up);
  // Equal distances: the later (higher) head decides. G4 (-2) and D5 (+2).
  const Score chord = engraved_notes({note(R(0, 1), R(1, 4), 67), note(R(0, 1), R(1, 4), 74)});
  EXPECT_FALSE(voice_of(chord)[0].stem_up);
  // Bass clef: D3 is its middle line.
  Program low = program({track("b", {note(R(0, 1), R(1, 4), 48), note(R(1, 4), R(1, 4), 52)})});
  const Score bass = build_score(low);
  ASSERT_EQ(bass.parts[0].clef, Clef::Bass);
  EXPECT_TRUE(bass.parts[0].measures[0].voices[0][0].stem_up);   // C3
  EXPECT_FALSE(bass.parts[0].measures[0].voices[0][1].stem_up);  // E3
}

TEST(Stems, SeveralVoicesGoUpAndDownByVoice) {
  // Voice 1 low, voice 2 high: the parity decides, not the pitch.
  const Score s = engraved_notes({note(R(0, 1), R(1, 2), 55, 1), note(R(0, 1), R(1, 8), 84, 2),
                            note(R(1, 8), R(1, 8), 84, 2)});
  EXPECT_TRUE(voice_of(s, 0, 0)[0].stem_up);
  EXPECT_FALSE(voice_of(s, 0, 1)[0].stem_up);
  EXPECT_FALSE(voice_of(s, 0, 1)[1].stem_up);
  // Rests stay up.
  EXPECT_TRUE(voice_of(s, 0, 1).back().stem_up);
  EXPECT_TRUE(voice_of(s, 0, 1).back().is_rest());

  // A measure where only one voice holds notes uses the pitch rule.
  const Score later = engraved_notes({note(R(0, 1), R(1, 1), 55, 1), note(R(0, 1), R(1, 1), 84, 2),
                                note(R(1, 1), R(1, 1), 55, 1)});
  EXPECT_TRUE(voice_of(later, 1, 0)[0].stem_up);
  const Score later_high = engraved_notes({note(R(0, 1), R(1, 1), 55, 1), note(R(0, 1), R(1, 1), 84, 2),
                                     note(R(1, 1), R(1, 1), 84, 1)});
  EXPECT_FALSE(voice_of(later_high, 1, 0)[0].stem_up);
}

TEST(Accidentals, HoldForALetterAndOctaveUntilTheBarLineAcrossVoices) {
  // F#4 held in voice 1, F4 a beat later in voice 2; F5 after it; F#4 again
  // in the next measure.
  const Score s = engraved_notes({note(R(0, 1), R(1, 2), 66, 1), note(R(1, 4), R(1, 4), 65, 2),
                            note(R(1, 2), R(1, 4), 77, 2), note(R(1, 1), R(1, 4), 66, 1)});
  const auto& v1 = voice_of(s, 0, 0);
  const auto& v2 = voice_of(s, 0, 1);
  EXPECT_TRUE(v1[0].pitches[0].show_accidental);  // F#4
  ASSERT_TRUE(v2[0].is_rest());
  EXPECT_TRUE(v2[1].pitches[0].show_accidental);   // F natural 4
  EXPECT_FALSE(v2[2].pitches[0].show_accidental);  // F5: its octave had no sharp
  EXPECT_TRUE(voice_of(s, 1, 0)[0].pitches[0].show_accidental);  // a new measure

  // F#4 then F#5: each octave needs its own sign; F#4 again carries none.
  const Score o = engraved_notes(run(R(1, 4), {66, 78, 66}));
  EXPECT_TRUE(voice_of(o)[0].pitches[0].show_accidental);
  EXPECT_TRUE(voice_of(o)[1].pitches[0].show_accidental);
  EXPECT_FALSE(voice_of(o)[2].pitches[0].show_accidental);
}

TEST(Accidentals, ATiedContinuationShowsNoneAndChangesNothing) {
  // F#4 tied over the bar line, then F4 and F#4 in the second measure.
  const Score s = engraved_notes({note(R(3, 4), R(1, 2), 66), note(R(5, 4), R(1, 4), 65),
                            note(R(3, 2), R(1, 4), 66)});
  const auto& m2 = voice_of(s, 1);
  ASSERT_TRUE(m2[0].pitches[0].tie_stop);
  EXPECT_FALSE(m2[0].pitches[0].show_accidental);
  // The continuation did not put F sharp in force: F natural needs no sign.
  EXPECT_FALSE(m2[1].pitches[0].show_accidental);
  EXPECT_TRUE(m2[2].pitches[0].show_accidental);
}

TEST(Accidentals, FollowTheKeySignature) {
  Program p = program({track("a", run(R(1, 4), {66, 65, 66, 70}))});
  p.key = tonvel_ir::music::Key{7, 0, 4, tonvel_ir::music::Mode::Major};  // G major
  const Score s = build_score(p);
  EXPECT_EQ(s.fifths, 1);
  const auto& v = voice_of(s);
  EXPECT_FALSE(v[0].pitches[0].show_accidental);  // F#: in the key
  EXPECT_TRUE(v[1].pitches[0].show_accidental);   // F natural
  EXPECT_TRUE(v[2].pitches[0].show_accidental);   // F# again after the natural
  EXPECT_TRUE(v[3].pitches[0].show_accidental);   // A# (B flat spelled on the sharp side)
  EXPECT_EQ(v[3].pitches[0].step, 5);
}

TEST(Rests, AnOffBeatRestOverABeatIsSplitAtIt) {
  // A quarter rest at 3/8 in 4/4 becomes eighth rests at 3/8 and 1/2.
  const Score s = engraved_notes({note(R(0, 1), R(3, 8), 60), note(R(5, 8), R(3, 8), 62)});
  const auto& v = voice_of(s);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(v[1].is_rest());
  EXPECT_EQ(v[1].offset, R(3, 8));
  EXPECT_EQ(v[1].note_type, NoteType::Eighth);
  EXPECT_TRUE(v[2].is_rest());
  EXPECT_EQ(v[2].offset, R(1, 2));
  EXPECT_EQ(v[2].duration, R(1, 8));

  // A rest that starts on a beat, and a rest that ends on the next beat,
  // stay whole.
  const Score on = engraved_notes({note(R(0, 1), R(1, 4), 60), note(R(1, 2), R(1, 2), 62)});
  EXPECT_EQ(voice_of(on)[1].duration, R(1, 4));
  const Score within = engraved_notes({note(R(0, 1), R(1, 8), 60), note(R(1, 4), R(3, 4), 62)});
  EXPECT_EQ(voice_of(within)[1].duration, R(1, 8));
}

}  // namespace
}  // namespace tonvel_interop::score
