// The score document: key order, value forms and the compact layout.

#include <gtest/gtest.h>

#include <cmath>

#include "support/programs.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_interop/score/score_json.hpp"

namespace tonvel_interop::score {
namespace {

using testing::note;
using testing::program;
using testing::Program;
using testing::Track;
using testing::R;
using testing::track;

// Serialises with the compact layout, so the expected strings below have no whitespace between
// tokens and can be matched literally or searched with find.
std::string json(const Score& s) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  serialize(s, w);
  return out;
}

// Even an empty program gets one measure: measure 1 from 0, a whole note long, 4/4 with
// signature_change set, and the program's 120 bpm as a [bpm, beat] pair. Parts and warnings are
// empty arrays, and the keys come in the fixed order shown.
TEST(ScoreJson, AnEmptyProgram) {
  EXPECT_EQ(json(build_score(program({}))),
            R"({"title":"t","fifths":0,"minor":false,"measures":[{"number":1,)"
            R"("start":{"num":0,"den":1},"length":{"num":1,"den":1},"numerator":4,)"
            R"("denominator":4,"signature_change":true,"tempos":[[120.0,{"num":1,"den":4}]]}],)"
            R"("parts":[],"warnings":[]})");
}

// The quote in the track name must come out escaped as \" both in the part's name and in the
// warning text built from it.
TEST(ScoreJson, ElementsRestsAndPitches) {
  tonvel_ir::music::Track t = track("a\"b", {note(R(0, 1), R(1, 4), 60.5, 0, 9)});
  // The span's three values are file, start and end, as the "span" object below shows.
  t.notes[0].span = {1, 10, 20};
  t.notes[0].articulation = tonvel_ir::music::Articulation::Staccato;
  t.score_transposition = -12;
  const Score s = build_score(program({t}));
  // The checks search for fragments rather than compare the whole document, so each one pins only
  // the part header, the note or the rest; on failure the full text is printed.
  const std::string text = json(s);
  EXPECT_NE(text.find(R"("parts":[{"id":"P1","name":"a\"b","track":0,"clef":"bass",)"
                      R"("transposition":-12,"measures":[{"voices":[[)"),
            std::string::npos)
      << text;
  // The note: microtonal C written an octave down, tuple null, its span.
  EXPECT_NE(text.find(R"({"offset":{"num":0,"den":1},"duration":{"num":1,"den":4},)"
                      R"("note_type":"quarter","dots":0,"tuplet":null,"pitches":[{"step":0,)"
                      R"("alter":0.5,"octave":3,"midi":48.5,"note_id":9,"tie_start":false,)"
                      R"("tie_stop":false,"show_accidental":true}],"articulation":"staccato",)"
                      R"("span":{"file":1,"start":10,"end":20},"beam":"none","stem_up":true})"),
            std::string::npos)
      << text;
  // The rest after it: empty pitches, normal, zero span, no beam, stem up.
  EXPECT_NE(text.find(R"({"offset":{"num":1,"den":4},"duration":{"num":3,"den":4},)"
                      R"("note_type":"half","dots":1,"tuplet":null,"pitches":[],)"
                      R"("articulation":"normal","span":{"file":0,"start":0,"end":0},)"
                      R"("beam":"none","stem_up":true})"),
            std::string::npos)
      << text;
  // The warning is prefixed with the track name and is produced because the pitch 60.5 has a
  // fractional part.
  EXPECT_NE(text.find(R"("warnings":["a\"b: microtonal pitches are written as fractional )"
                      R"(alterations"]})"),
            std::string::npos);
}

// The Score is built by hand rather than by build_score, so values build_score would not make,
// such as a NaN tempo and a 3/4 measure holding two voices, are serialised directly. MeasureInfo's
// fields here are number 1, start 0, length 3/4, numerator 3, denominator 4, a signature change
// and one tempo at 3/8.
TEST(ScoreJson, TupletsWholeMeasureRestsAndNonFiniteNumbers) {
  Score s;
  s.measures.push_back(MeasureInfo{1, R(0, 1), R(3, 4), 3, 4, true, {{NAN, R(3, 8)}}});
  Part p;
  p.id = "P1";
  Element triplet;
  triplet.duration = R(1, 12);
  triplet.note_type = NoteType::Eighth;
  triplet.tuplet = Tuplet{3, 2};
  Element rest;
  rest.duration = R(3, 4);
  rest.note_type = NoteType::Whole;
  p.measures.push_back(PartMeasure{{{triplet}, {rest}}});
  s.parts.push_back(p);
  const std::string text = json(s);
  // JSON has no NaN, so the non-finite tempo must be written as null.
  EXPECT_NE(text.find(R"("tempos":[[null,{"num":3,"den":8}]])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("duration":{"num":1,"den":12},"note_type":"eighth","dots":0,)"
                      R"("tuplet":{"actual":3,"normal":2})"),
            std::string::npos);
  // The rest sits alone in the second voice, so its offset is 0. It fills the 3/4 measure with
  // note type whole and no dots, and has empty pitches.
  EXPECT_NE(text.find(R"([{"offset":{"num":0,"den":1},"duration":{"num":3,"den":4},)"
                      R"("note_type":"whole","dots":0,"tuplet":null,"pitches":[])"),
            std::string::npos);
}

}  // namespace
}  // namespace tonvel_interop::score
