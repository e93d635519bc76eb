// Compiled compositions and their engraving: each one's score document
// against its golden file, and the behaviour it shows checked field by field.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/compile.hpp"
#include "support/compositions.hpp"
#include "support/programs.hpp"
#include "support/tools.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_interop/score/score_json.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_interop::score {
namespace {

using testing::R;

// Compiles and builds each named composition at most once, keeping the Score in a function-local
// static map so every test asking for the same name reads the same object. References returned
// earlier stay valid after later insertions, because std::map never moves its nodes.
const Score& engraved_composition(const std::string& name) {
  static std::map<std::string, Score> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    // Only a miss compiles; emplace's .first is the iterator to the new entry, so the return below
    // serves both paths.
    it = cache.emplace(name, build_score(testing::compile_program(testing::composition_source(name))))
             .first;
  }
  return it->second;
}

// Reads part 0 only; each .at() throws std::out_of_range for a missing measure or voice, which
// gtest reports as a failure of the calling test.
const std::vector<Element>& composition_voice(const std::string& name, std::size_t measure, std::size_t v = 0) {
  return engraved_composition(name).parts.at(0).measures.at(measure).voices.at(v);
}

// Note types with their dots, rests marked "r": "quarter.", "r:eighth".
std::vector<std::string> values(const std::vector<Element>& elements) {
  // Builds one label per element, e.g. a dotted quarter gives "quarter.", a triplet eighth rest
  // "r:eighth/3"; only the tuplet's actual count is shown, so Tuplet{5, 4} appears as "/5".
  std::vector<std::string> out;
  for (const Element& e : elements) {
    std::string s = e.is_rest() ? "r:" : "";
    s += note_type_name(e.note_type);
    // One period per dot, so a double-dotted half reads "half..".
    s.append(e.dots, '.');
    if (e.tuplet) s += "/" + std::to_string(e.tuplet->actual);
    out.push_back(s);
  }
  return out;
}

// Beam marks in element order, rests included, for comparing against rows written with the aliases
// below.
std::vector<Beam> composition_beams(const std::vector<Element>& elements) {
  std::vector<Beam> out;
  for (const Element& e : elements) out.push_back(e.beam);
  return out;
}

// Stem direction per element, rests included.
std::vector<bool> stems(const std::vector<Element>& elements) {
  std::vector<bool> out;
  for (const Element& e : elements) out.push_back(e.stem_up);
  return out;
}

// Flattens per head rather than per element: a chord adds one entry for each pitch, and a rest,
// having no pitches, adds none.
std::vector<bool> accidentals(const std::vector<Element>& elements) {
  std::vector<bool> out;
  for (const Element& e : elements) {
    for (const NotatedPitch& p : e.pitches) out.push_back(p.show_accidental);
  }
  return out;
}

// Single-letter aliases keep expected beam rows short, e.g. {b, e} for a beamed pair.
constexpr Beam b = Beam::Begin, c = Beam::Continue, e = Beam::End, n = Beam::None;

// Serialises each composition compactly and compares it with fixtures/score/<name>.json; EXPECT
// rather than ASSERT lets the loop report every mismatching composition, tagged with its name.
TEST(ScoreCompositions, MatchTheirGoldenDocuments) {
  for (const testing::Composition& comp : testing::compositions()) {
    std::string text;
    tonvel_base::JsonWriter w(text, tonvel_base::JsonLayout::Compact);
    serialize(engraved_composition(comp.name), w);
    // The golden text is compared with this trailing newline included.
    text += '\n';
    const std::filesystem::path golden =
        std::filesystem::path(TONVEL_FIXTURES) / "score" / (comp.name + ".json");
    EXPECT_TRUE(tonvel_testing::matches_golden(text, golden)) << comp.name;
  }
}

// Each quarter. plus eighth fills half a 4/4 measure, so the pair repeats to reach the bar line.
TEST(ScoreCompositions, DottedValues) {
  EXPECT_EQ(values(composition_voice("dotted", 0)),
            (std::vector<std::string>{"quarter.", "eighth", "quarter.", "eighth"}));
  // 7/8 is a double-dotted half; the bar ends with an eighth rest.
  EXPECT_EQ(values(composition_voice("dotted", 1)), (std::vector<std::string>{"half..", "r:eighth"}));
}

// A whole note starting at 3/4 is split at the bar line: a quarter in the first measure and a
// dotted half in the second.
TEST(ScoreCompositions, TiesAcrossBarLines) {
  const auto& m1 = composition_voice("ties_over_bar_lines", 0);
  const auto& m2 = composition_voice("ties_over_bar_lines", 1);
  const auto& m3 = composition_voice("ties_over_bar_lines", 2);
  EXPECT_EQ(values(m1), (std::vector<std::string>{"r:half.", "quarter"}));
  EXPECT_TRUE(m1[1].pitches[0].tie_start);
  // The rest of the whole note, then the chord of 5/16 up to the bar line.
  EXPECT_EQ(values(m2), (std::vector<std::string>{"half.", "quarter"}));
  EXPECT_TRUE(m2[0].pitches[0].tie_stop);
  EXPECT_FALSE(m2[0].pitches[0].tie_start);
  // Both halves carry the same note id, which is what links the tied pieces to one sounding note.
  EXPECT_EQ(m2[0].pitches[0].note_id, m1[1].pitches[0].note_id);
  ASSERT_EQ(m2[1].pitches.size(), 2u);
  for (const NotatedPitch& p : m2[1].pitches) {
    EXPECT_TRUE(p.tie_start);
    EXPECT_FALSE(p.tie_stop);
  }
  // The 5/16 chord started at 3/4 of the second measure: a quarter reaches the bar line and the
  // remaining 1/16 opens the third measure.
  ASSERT_EQ(m3[0].pitches.size(), 2u);
  EXPECT_EQ(values(m3).front(), "sixteenth");
  for (const NotatedPitch& p : m3[0].pitches) {
    EXPECT_TRUE(p.tie_stop);
    EXPECT_FALSE(p.tie_start);
  }
}

// Triplet eighths last 1/12 each and fill the first beat; quintuplet sixteenths last 1/20 from
// 1/4, so the second of them starts at 1/4 + 1/20 = 3/10; quarter triplets last 1/6 from 1/2, so
// the second starts at 2/3.
TEST(ScoreCompositions, TripletsAndQuintuplets) {
  const auto& v = composition_voice("tuplets", 0);
  EXPECT_EQ(values(v), (std::vector<std::string>{"eighth/3", "eighth/3", "eighth/3", "sixteenth/5",
                                                 "sixteenth/5", "sixteenth/5", "sixteenth/5",
                                                 "sixteenth/5", "quarter/3", "quarter/3",
                                                 "quarter/3"}));
  EXPECT_EQ(v[1].offset, R(1, 12));
  EXPECT_EQ(v[1].duration, R(1, 12));
  EXPECT_EQ(v[4].offset, R(3, 10));
  EXPECT_EQ(v[4].tuplet, (Tuplet{5, 4}));
  EXPECT_EQ(v[9].offset, R(2, 3));
  // Each group of a beat is one beam; quarters are never beamed.
  EXPECT_EQ(composition_beams(v), (std::vector<Beam>{b, c, e, b, c, c, c, e, n, n, n}));
  EXPECT_TRUE(engraved_composition("tuplets").warnings.empty());
}

// The rest from 5/8 to the bar line is 3/8 long; since it starts off the beat it is split at 3/4
// into an eighth rest at 5/8 and a quarter rest at 3/4.
TEST(ScoreCompositions, RestsFillPartialMeasures) {
  const auto& v = composition_voice("rests_fill_measures", 0);
  // The rest after the eighth starts off the beat and is split at the next.
  EXPECT_EQ(values(v), (std::vector<std::string>{"quarter", "r:quarter", "eighth", "r:eighth",
                                                 "r:quarter"}));
  EXPECT_EQ(v[3].offset, R(5, 8));
  EXPECT_EQ(v[4].offset, R(3, 4));
  ASSERT_EQ(engraved_composition("rests_fill_measures").measures.size(), 1u);
}

// The upper voice holds two halves while the lower holds four eighths and a half; the eighths pair
// up by beat.
TEST(ScoreCompositions, TwoAndFourVoices) {
  const auto& two = engraved_composition("two_voices").parts[0].measures[0].voices;
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(values(two[0]), (std::vector<std::string>{"half", "half"}));
  EXPECT_EQ(values(two[1]),
            (std::vector<std::string>{"eighth", "eighth", "eighth", "eighth", "half"}));
  // Upper voice up, lower voice down whatever the pitches; beams by beat.
  EXPECT_EQ(stems(two[0]), (std::vector<bool>{true, true}));
  EXPECT_EQ(stems(two[1]), (std::vector<bool>{false, false, false, false, false}));
  EXPECT_EQ(composition_beams(two[1]), (std::vector<Beam>{b, e, b, e, n}));

  const auto& four = engraved_composition("four_voices").parts[0].measures[0].voices;
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(values(four[1]), (std::vector<std::string>{"whole"}));
  EXPECT_EQ(four[3][0].pitches[0].midi, 60.0);
  // Stems alternate by voice index: voices 0 and 2 up, 1 and 3 down.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(four[i][0].stem_up, i % 2 == 0) << i;
  EXPECT_TRUE(engraved_composition("four_voices").warnings.empty());
}

// Signs are tracked per letter and octave and cleared at each bar line.
TEST(ScoreCompositions, AccidentalsPersistWithinAMeasureAndResetAfter) {
  // F#4 (sign), F#4 (none), F#5 (another octave: sign), C5.
  EXPECT_EQ(accidentals(composition_voice("accidentals", 0)), (std::vector<bool>{true, false, true, false}));
  // After the bar line F4 is plain again; F#4 needs its sign, and the F4
  // after it a natural.
  EXPECT_EQ(accidentals(composition_voice("accidentals", 1)), (std::vector<bool>{false, true, true, false}));
}

// Notes in the key carry no sign, so the first two heads of each key piece show none and the last
// two show one.
TEST(ScoreCompositions, KeySignaturesWithSharpsAndFlats) {
  const Score& sharps = engraved_composition("key_sharps");
  EXPECT_EQ(sharps.fifths, 2);
  EXPECT_FALSE(sharps.minor);
  EXPECT_EQ(accidentals(composition_voice("key_sharps", 0)), (std::vector<bool>{false, false, true, true}));

  const Score& flats = engraved_composition("key_flats");
  EXPECT_EQ(flats.fifths, -2);
  EXPECT_EQ(accidentals(composition_voice("key_flats", 0)), (std::vector<bool>{false, false, true, true}));
  // E flat is spelled as a flat, not D sharp.
  EXPECT_EQ(composition_voice("key_flats", 0)[1].pitches[0].step, 2);

  const Score& minor = engraved_composition("key_minor");
  EXPECT_EQ(minor.fifths, -1);
  EXPECT_TRUE(minor.minor);
  const auto& v = composition_voice("key_minor", 0);
  // Spelled as step 0 raised by one, not as a lowered D.
  EXPECT_EQ(v[1].pitches[0].step, 0);  // C sharp, not D flat
  EXPECT_EQ(v[1].pitches[0].alter, 1.0);
  EXPECT_EQ(accidentals(v), (std::vector<bool>{false, true, false, true}));
}

// In 6/8 the beat is a dotted quarter, so eighths group in threes; in the second 6/8 measure the
// dotted quarter stands alone and the three eighths after it form one beam.
TEST(ScoreCompositions, BeamsByBeatInFourThreeAndSixEight) {
  EXPECT_EQ(composition_beams(composition_voice("beams_4_4", 0)), (std::vector<Beam>{b, e, b, e, b, c, c, e, n}));
  const Score& three = engraved_composition("beams_3_4");
  EXPECT_EQ(three.measures[0].numerator, 3u);
  EXPECT_EQ(composition_beams(composition_voice("beams_3_4", 0)), (std::vector<Beam>{b, e, b, e, b, e}));
  EXPECT_EQ(composition_beams(composition_voice("beams_6_8", 0)), (std::vector<Beam>{b, c, e, b, c, e}));
  EXPECT_EQ(values(composition_voice("beams_6_8", 1)),
            (std::vector<std::string>{"quarter.", "eighth", "eighth", "eighth"}));
  EXPECT_EQ(composition_beams(composition_voice("beams_6_8", 1)), (std::vector<Beam>{n, b, c, e}));
}

// The pitch rule applies here because the piece has a single voice.
TEST(ScoreCompositions, StemsAroundTheMiddleLine) {
  // B4 on the line: down; A4 below: up; C4 D4 low pair: up; A5 B5: down.
  EXPECT_EQ(stems(composition_voice("stems", 0)), (std::vector<bool>{false, true, true, true, false, false}));
  EXPECT_EQ(composition_beams(composition_voice("stems", 0)), (std::vector<Beam>{n, n, b, e, b, e}));
}

// The first 4/4 measure has length 1, so the 3/4 measure begins at 1; one dotted half fills it,
// and the 6/8 measure holds two dotted quarters, one per 3/8 beat.
TEST(ScoreCompositions, AMetreChangeMidPiece) {
  const Score& s = engraved_composition("metre_change");
  ASSERT_EQ(s.measures.size(), 3u);
  EXPECT_EQ(s.measures[1].start, R(1, 1));
  EXPECT_EQ(s.measures[1].length, R(3, 4));
  EXPECT_EQ(s.measures[1].numerator, 3u);
  EXPECT_TRUE(s.measures[1].signature_change);
  EXPECT_EQ(s.measures[2].numerator, 6u);
  EXPECT_EQ(s.measures[2].denominator, 8u);
  EXPECT_TRUE(s.measures[2].signature_change);
  EXPECT_EQ(values(composition_voice("metre_change", 1)), (std::vector<std::string>{"half."}));
  EXPECT_EQ(values(composition_voice("metre_change", 2)), (std::vector<std::string>{"quarter.", "quarter."}));
}

// The pickup measure has numerator 1, so the following 4/4 measure is marked as a signature
// change.
TEST(ScoreCompositions, APickupIsAOneBeatBar) {
  // The language writes an upbeat as a bar of its own metre; the score
  // shows it as a measure of 1/4 before the 4/4 ones.
  const Score& s = engraved_composition("pickup");
  ASSERT_EQ(s.measures.size(), 2u);
  EXPECT_EQ(s.measures[0].length, R(1, 4));
  EXPECT_EQ(s.measures[0].numerator, 1u);
  EXPECT_EQ(s.measures[1].start, R(1, 4));
  EXPECT_TRUE(s.measures[1].signature_change);
  EXPECT_EQ(values(composition_voice("pickup", 0)), (std::vector<std::string>{"quarter"}));
  EXPECT_EQ(values(composition_voice("pickup", 1)), (std::vector<std::string>{"whole"}));
}

// The first element is a three-note chord; the tempo mark of the first measure comes from the
// piece's own tempo.
TEST(ScoreCompositions, ChordsArticulationsAndTransposition) {
  const auto& v = composition_voice("articulations_and_chords", 0);
  ASSERT_EQ(v[0].pitches.size(), 3u);
  EXPECT_EQ(v[0].articulation, tonvel_ir::music::Articulation::Staccato);
  EXPECT_EQ(v[1].articulation, tonvel_ir::music::Articulation::Marcato);
  ASSERT_EQ(engraved_composition("articulations_and_chords").measures[0].tempos.size(), 1u);
  EXPECT_EQ(engraved_composition("articulations_and_chords").measures[0].tempos[0].bpm, 96.0);

  const Part& clarinet = engraved_composition("transposed").parts[0];
  EXPECT_EQ(clarinet.name, "clarinet");
  EXPECT_EQ(clarinet.transposition, 2);
  // B flat 3 sounding is written C4.
  EXPECT_EQ(clarinet.measures[0].voices[0][0].pitches[0].midi, 60.0);
}

}  // namespace
}  // namespace tonvel_interop::score
