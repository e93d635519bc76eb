// Building the score from hand-built programs: measures and metre changes,
// parts and clefs, voices, bar-line ties, rests and the warnings.

#include <gtest/gtest.h>

#include <limits>
#include <set>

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
using tonvel_ir::time::SignaturePoint;

const Element& element(const Score& s, std::size_t measure, std::size_t voice, std::size_t i,
                       std::size_t part = 0) {
  return s.parts.at(part).measures.at(measure).voices.at(voice).at(i);
}

TEST(ScoreMeasures, AnEmptyProgramHasOneMeasureOfItsSignature) {
  const Score s = build_score(program({}));
  ASSERT_EQ(s.measures.size(), 1u);
  EXPECT_EQ(s.measures[0].number, 1u);
  EXPECT_EQ(s.measures[0].length, R(1, 1));
  EXPECT_TRUE(s.measures[0].signature_change);
  ASSERT_EQ(s.measures[0].tempos.size(), 1u);
  EXPECT_EQ(s.measures[0].tempos[0], (TempoMark{120.0, R(1, 4)}));
  EXPECT_EQ(s.fifths, 0);
  EXPECT_FALSE(s.minor);
  EXPECT_TRUE(s.parts.empty());
  EXPECT_TRUE(s.warnings.empty());

  Program bare = program({});
  bare.signatures.clear();
  bare.end = R(3, 2);
  const Score b = build_score(bare);
  ASSERT_EQ(b.measures.size(), 2u);  // 4/4 without any signature, until the end
  EXPECT_EQ(b.measures[1].numerator, 4u);
  EXPECT_FALSE(b.measures[1].signature_change);
}

TEST(ScoreMeasures, AMetreChangeInsideABarShortensIt) {
  Program p = program({});
  p.signatures = {SignaturePoint{R(0, 1), 3, 4}, SignaturePoint{R(5, 4), 4, 4}};
  p.tempo_map.points.push_back({R(5, 4), 90.0, R(1, 4), false});
  p.end = R(9, 4);
  const Score s = build_score(p);
  ASSERT_EQ(s.measures.size(), 3u);
  EXPECT_EQ(s.measures[0].length, R(3, 4));
  EXPECT_EQ(s.measures[1].start, R(3, 4));
  EXPECT_EQ(s.measures[1].length, R(1, 2));
  EXPECT_EQ(s.measures[1].numerator, 3u);
  EXPECT_FALSE(s.measures[1].signature_change);
  EXPECT_EQ(s.measures[2].start, R(5, 4));
  EXPECT_EQ(s.measures[2].length, R(1, 1));
  EXPECT_TRUE(s.measures[2].signature_change);
  EXPECT_EQ(s.measures[0].tempos.size(), 1u);
  EXPECT_TRUE(s.measures[1].tempos.empty());
  ASSERT_EQ(s.measures[2].tempos.size(), 1u);
  EXPECT_EQ(s.measures[2].tempos[0].bpm, 90.0);
}

TEST(ScoreMeasures, TheFirstSignatureHoldsFromTheStartAndMeasuresRunToTheEnd) {
  Program p = program({track("a", {note(R(0, 1), R(1, 4), 60)})});
  p.signatures = {SignaturePoint{R(1, 2), 2, 4}};
  p.end = R(5, 2);
  const Score s = build_score(p);
  ASSERT_EQ(s.measures.size(), 5u);
  EXPECT_EQ(s.measures[0].numerator, 2u);
  // Measures past the last note are filled with whole-measure rests.
  const Element& rest = element(s, 4, 0, 0);
  EXPECT_TRUE(rest.is_rest());
  EXPECT_EQ(rest.duration, R(1, 2));
  EXPECT_EQ(rest.note_type, NoteType::Whole);
}

TEST(ScoreMeasures, TheMeasureCountIsCapped) {
  Program p = program({});
  p.signatures = {SignaturePoint{R(0, 1), 1, 64}};
  p.end = R(100000, 1);
  EXPECT_EQ(build_score(p).measures.size(), 100000u);
}

TEST(ScoreParts, AudioTracksAreSkippedAndIdsStayConsecutive) {
  Track audio;
  audio.name = "loop";
  audio.kind = tonvel_ir::music::TrackKind::Audio;
  Program p = program({track("a", {}), audio, track("b", {note(R(0, 1), R(1, 4), 40)})});
  const Score s = build_score(p);
  ASSERT_EQ(s.parts.size(), 2u);
  EXPECT_EQ(s.parts[0].id, "P1");
  EXPECT_EQ(s.parts[1].id, "P2");
  EXPECT_EQ(s.parts[1].name, "b");
  EXPECT_EQ(s.parts[1].track, 2u);
  // A track without notes: treble, one voice of whole-measure rests.
  EXPECT_EQ(s.parts[0].clef, Clef::Treble);
  ASSERT_EQ(s.parts[0].measures[0].voices.size(), 1u);
  ASSERT_EQ(s.parts[0].measures[0].voices[0].size(), 1u);
  EXPECT_EQ(element(s, 0, 0, 0).note_type, NoteType::Whole);
  EXPECT_EQ(element(s, 0, 0, 0).duration, R(1, 1));
}

TEST(ScoreParts, ClefsByDrumModelViolaNameAndMeanPitch) {
  auto with_model = [](std::string model, std::string inst_name, std::string name, double pitch,
                       int transposition = 0) {
    Track t = track(std::move(name), {note(R(0, 1), R(1, 4), pitch)});
    t.instrument->model = std::move(model);
    t.instrument->name = std::move(inst_name);
    t.score_transposition = transposition;
    return t;
  };
  Track silent_kick = with_model("kick", "Kick", "k", 36);
  silent_kick.notes.clear();
  Program p = program({
      with_model("kick", "Kick", "drums", 36),
      silent_kick,
      with_model("bowed", "Cello", "My VIOLA part", 40),
      with_model("bowed", "ViolaSection", "strings", 40),
      with_model("piano", "GrandPiano", "left", 54),
      with_model("piano", "GrandPiano", "left up", 54, 1),
      with_model("piano", "GrandPiano", "right", 55),
  });
  const Score s = build_score(p);
  const std::vector<Clef> expected{Clef::Percussion, Clef::Percussion, Clef::Alto, Clef::Alto,
                                   Clef::Bass,       Clef::Treble,     Clef::Treble};
  ASSERT_EQ(s.parts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.parts[i].clef, expected[i]) << i;
}

TEST(ScoreVoices, AWholeNoteOverTheBarLineIsTied) {
  const Score s = build_score(program({track("a", {note(R(3, 4), R(1, 1), 60, 0, 7)})}));
  ASSERT_EQ(s.measures.size(), 2u);
  const auto& first = s.parts[0].measures[0].voices[0];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0].is_rest());
  EXPECT_EQ(first[0].duration, R(3, 4));
  EXPECT_EQ(first[0].dots, 1);
  EXPECT_EQ(first[1].note_type, NoteType::Quarter);
  EXPECT_TRUE(first[1].pitches[0].tie_start);
  EXPECT_FALSE(first[1].pitches[0].tie_stop);
  const auto& second = s.parts[0].measures[1].voices[0];
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].duration, R(3, 4));
  EXPECT_EQ(second[0].note_type, NoteType::Half);
  EXPECT_TRUE(second[0].pitches[0].tie_stop);
  EXPECT_FALSE(second[0].pitches[0].tie_start);
  EXPECT_EQ(second[0].pitches[0].note_id, 7u);
  EXPECT_TRUE(second[1].is_rest());
  EXPECT_EQ(second[1].offset, R(3, 4));
}

TEST(ScoreVoices, AChordSplitIntoTiedValuesKeepsAllItsHeads) {
  const Score s = build_score(program({track("a", {note(R(0, 1), R(5, 16), 67),
                                                   note(R(0, 1), R(5, 16), 60),
                                                   note(R(0, 1), R(5, 16), 64)})}));
  const auto& v = s.parts[0].measures[0].voices[0];
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[0].note_type, NoteType::Quarter);
  EXPECT_EQ(v[1].note_type, NoteType::Sixteenth);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(v[i].pitches.size(), 3u);
    EXPECT_EQ(v[i].pitches[0].midi, 60.0);
    EXPECT_EQ(v[i].pitches[2].midi, 67.0);
    for (const auto& p : v[i].pitches) {
      EXPECT_EQ(p.tie_start, i == 0);
      EXPECT_EQ(p.tie_stop, i == 1);
    }
  }
}

TEST(ScoreVoices, ATripletEighthAloneIsFollowedByRests) {
  const Score s = build_score(program({track("a", {note(R(0, 1), R(1, 12), 60)})}));
  const auto& v = s.parts[0].measures[0].voices[0];
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[0].note_type, NoteType::Eighth);
  EXPECT_EQ(v[0].duration, R(1, 12));
  EXPECT_EQ(v[0].tuplet, (Tuplet{3, 2}));
  Rational covered;
  for (const Element& e : v) covered = *tonvel_ir::time::checked_add(covered, e.duration);
  EXPECT_EQ(covered, R(1, 1));
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_TRUE(v[i].is_rest());
}

TEST(ScoreVoices, TimeTooShortToWriteMovesTheCursorAndIsReported) {
  const Score s = build_score(program({track(
      "a", {note(R(0, 1), R(1, 4), 60), note(R(1, 4), R(1, 256), 62),
            note(*tonvel_ir::time::checked_add(R(1, 4), R(1, 256)), R(1, 4), 64)})}));
  const auto& v = s.parts[0].measures[0].voices[0];
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[0].pitches[0].midi, 60.0);
  EXPECT_EQ(v[1].pitches[0].midi, 64.0);
  EXPECT_EQ(v[1].offset, R(65, 256));
  // The short note's 1/256, and one more from the rest after the last note
  // (127/256 of a whole note ends in a 256th).
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0],
            "a: durations finer than a 128th or irregular tuplets were quantised (total 1/128 of "
            "a whole note)");
}

// Every note id the score writes, over all parts, measures and voices.
std::set<std::uint64_t> written_ids(const Score& s) {
  std::set<std::uint64_t> ids;
  for (const Part& part : s.parts) {
    for (const PartMeasure& m : part.measures) {
      for (const auto& voice : m.voices) {
        for (const Element& e : voice) {
          for (const NotatedPitch& p : e.pitches) ids.insert(p.note_id);
        }
      }
    }
  }
  return ids;
}

TEST(ScoreVoices, OverlapsOpenVoicesAndOnlyAFifthSoundingChordIsDropped) {
  // Five lengths at one start: five chords sound at once, one finds no voice.
  std::vector<tonvel_ir::music::NoteEvent> five;
  for (std::uint32_t v = 0; v < 5; ++v) five.push_back(note(R(0, 1), R(v + 1, 8), 60 + v, v));
  const Score s = build_score(program({track("five", five)}));
  EXPECT_EQ(s.parts[0].measures[0].voices.size(), 4u);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0],
            "five: 1 chord(s) omitted from the score (more than four simultaneous voices)");

  // One program voice, two lengths at one start: two chords, two voices.
  const Score two = build_score(
      program({track("a", {note(R(0, 1), R(1, 2), 60), note(R(0, 1), R(1, 4), 64)})}));
  ASSERT_EQ(two.parts[0].measures[0].voices.size(), 2u);
  EXPECT_EQ(element(two, 0, 0, 0).duration, R(1, 4));
  EXPECT_EQ(element(two, 0, 1, 0).duration, R(1, 2));
}

TEST(ScoreVoices, AFifthVoiceSharesAChordOfItsRhythmInsteadOfBeingDropped) {
  // Five program voices strike one chord together: four voices, and the
  // fifth note joins the first voice's chord.
  std::vector<tonvel_ir::music::NoteEvent> five;
  for (std::uint32_t v = 0; v < 5; ++v) five.push_back(note(R(0, 1), R(1, 4), 72 - v, v));
  const Score s = build_score(program({track("five", five)}));
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_EQ(written_ids(s), (std::set<std::uint64_t>{1, 2, 3, 4, 5}));
  ASSERT_EQ(s.parts[0].measures[0].voices.size(), 4u);
  ASSERT_EQ(element(s, 0, 0, 0).pitches.size(), 2u);
  EXPECT_EQ(element(s, 0, 0, 0).pitches[0].midi, 68.0);

  // Two of four sounding chords share a rhythm: they merge, and a fifth of
  // another rhythm takes the voice that frees.
  const Score merged = build_score(program({track(
      "m", {note(R(0, 1), R(1, 1), 72, 1), note(R(0, 1), R(1, 1), 67, 2), note(R(0, 1), R(1, 2), 64, 3),
            note(R(0, 1), R(3, 4), 60, 4), note(R(1, 4), R(1, 4), 62, 5)})}));
  EXPECT_TRUE(merged.warnings.empty()) << merged.warnings[0];
  EXPECT_EQ(written_ids(merged), (std::set<std::uint64_t>{1, 2, 3, 4, 5}));
  ASSERT_EQ(element(merged, 0, 0, 0).pitches.size(), 2u);
  EXPECT_EQ(element(merged, 0, 1, 1).pitches.at(0).midi, 62.0);
}

TEST(ScoreVoices, ProgramVoicesThatRestLeaveTheirVoicesToOthers) {
  // Four program voices fill the first measure with four rhythms; then a
  // fifth and a sixth play together while the first four rest, and a
  // seventh plays after them. Nothing sounds beside more than three others,
  // so every note is written.
  const Score s = build_score(program({track(
      "flute", {note(R(0, 1), R(1, 1), 60, 1), note(R(0, 1), R(1, 2), 64, 2), note(R(1, 2), R(1, 2), 65, 2),
                note(R(0, 1), R(1, 4), 67, 3), note(R(1, 4), R(3, 4), 69, 3), note(R(0, 1), R(3, 4), 72, 4),
                note(R(1, 1), R(1, 2), 76, 5), note(R(1, 1), R(1, 2), 79, 6), note(R(3, 2), R(1, 2), 77, 7)})}));
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_EQ(written_ids(s), (std::set<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The two notes of the second measure take the first two voices, which
  // are free, and the note after them the first again.
  EXPECT_EQ(element(s, 1, 0, 0).pitches.at(0).midi, 76.0);
  EXPECT_EQ(element(s, 1, 1, 0).pitches.at(0).midi, 79.0);
  EXPECT_EQ(element(s, 1, 0, 1).pitches.at(0).midi, 77.0);
  // A voice stays with its program voice while that one plays on.
  EXPECT_EQ(element(s, 0, 1, 1).pitches.at(0).midi, 65.0);
}

TEST(ScoreVoices, ANoteBeforeTheFirstMeasureIsPlacedButNotWritten) {
  const Score s = build_score(
      program({track("a", {note(R(-1, 4), R(1, 2), 60), note(R(1, 2), R(1, 4), 62)})}));
  // The early note still occupies the voice, so the later one goes there too.
  ASSERT_EQ(s.parts[0].measures[0].voices.size(), 1u);
  const auto& v = s.parts[0].measures[0].voices[0];
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(v[0].is_rest());
  EXPECT_EQ(v[0].duration, R(1, 2));
  EXPECT_EQ(v[1].pitches[0].midi, 62.0);
}

TEST(ScoreVoices, AnEmptyThreeFourMeasureIsAWholeMeasureRest) {
  Program p = program({track("a", {note(R(0, 1), R(3, 4), 60)})});
  p.signatures = {SignaturePoint{R(0, 1), 3, 4}};
  p.end = R(3, 2);
  const Score s = build_score(p);
  const Element& rest = element(s, 1, 0, 0);
  EXPECT_EQ(rest.offset, R(0, 1));
  EXPECT_EQ(rest.duration, R(3, 4));
  EXPECT_EQ(rest.note_type, NoteType::Whole);
  EXPECT_EQ(rest.dots, 0);
  EXPECT_FALSE(rest.tuplet);
}

TEST(ScoreWarnings, MicrotonesAreReportedAndWrittenAsFractions) {
  Program p = program({track("micro", {note(R(0, 1), R(1, 4), 60.5),
                                       note(R(1, 4), R(0, 1), 61.25)})});
  const Score s = build_score(p);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0], "micro: microtonal pitches are written as fractional alterations");
  const NotatedPitch& head = element(s, 0, 0, 0).pitches[0];
  EXPECT_EQ(head.step, 0);
  EXPECT_EQ(head.alter, 0.5);
  EXPECT_EQ(head.octave, 4);
  EXPECT_EQ(head.midi, 60.5);
}

TEST(ScoreWarnings, AppearInTrackOrderOncePerTrack) {
  // Six lengths at one start: two chords find no voice. A ninth in the
  // third measure loses 1/576, and the rest of 8/9 after it 7/1152: 1/128.
  std::vector<tonvel_ir::music::NoteEvent> notes;
  for (std::uint32_t v = 0; v < 6; ++v) notes.push_back(note(R(0, 1), R(v + 1, 4), 60.5, v));
  notes.push_back(note(R(2, 1), R(1, 9), 60, 0));
  const Score s = build_score(program({track("x", notes), track("y", {note(R(0, 1), R(1, 4), 61.1)})}));
  ASSERT_EQ(s.warnings.size(), 4u);
  EXPECT_EQ(s.warnings[0],
            "x: 2 chord(s) omitted from the score (more than four simultaneous voices)");
  EXPECT_EQ(s.warnings[1],
            "x: durations finer than a 128th or irregular tuplets were quantised (total 1/128 of "
            "a whole note)");
  EXPECT_EQ(s.warnings[2], "x: microtonal pitches are written as fractional alterations");
  EXPECT_EQ(s.warnings[3], "y: microtonal pitches are written as fractional alterations");
}

TEST(ScoreParts, TranspositionWritesPitchesAboveTheSoundingOnes) {
  Track t = track("clarinet", {note(R(0, 1), R(1, 4), 58)});
  t.score_transposition = 2;
  const Score s = build_score(program({t}));
  EXPECT_EQ(s.parts[0].transposition, 2);
  const NotatedPitch& head = element(s, 0, 0, 0).pitches[0];
  EXPECT_EQ(head.midi, 60.0);
  EXPECT_EQ(head.step, 0);
}

TEST(ScoreOverflow, PositionsPastSixtyFourBitsFallBackInsteadOfFailing) {
  constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max() / 2;
  // An end that does not fit: the note counts as ending at its start, and
  // the measures stop at the cap long before reaching it.
  Program far = program({track("a", {note(Rational{kBig, 1}, Rational{kBig + 10, 1}, 60)})});
  const Score s = build_score(far);
  EXPECT_EQ(s.measures.size(), 100000u);
  EXPECT_TRUE(s.parts[0].measures.back().voices[0][0].is_rest());

  // Lengths whose denominators leave no room: a 3 × 2^61 tuplet value is
  // quantised away and reported, never written.
  const Rational tiny{1, std::int64_t{3} << 61};
  const Score t = build_score(program({track("b", {note(R(0, 1), tiny, 60),
                                                   note(tiny, R(1, 4), 62)})}));
  ASSERT_FALSE(t.warnings.empty());
  EXPECT_TRUE(t.warnings[0].starts_with("b: durations finer than a 128th"));
  const auto& v = t.parts[0].measures[0].voices[0];
  EXPECT_EQ(v[0].pitches[0].midi, 62.0);
  EXPECT_EQ(v[0].offset, tiny);
}

}  // namespace
}  // namespace tonvel_interop::score
