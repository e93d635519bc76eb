/*
 * Tests ScoreDocument::decode on JSON scores. The fixed document kDocument is edited one substring
 * at a time through with() to cover variants that must be accepted, single bad values that must
 * fail the whole decode with a located message, percussion rewriting, and the derived pitch
 * values. It also tests the key-matching rule in keyed_json and decodes every .json fixture in two
 * folders on disk. decode's result converts to bool and offers error() and ->, so each test checks
 * success before it reads fields.
 */
#include "tonvel_ui/core/score/score_document.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tonvel_ui/core/keyed_json.hpp"

namespace tonvel_ui::core::score {
namespace {

// One measure, one treble part with a rest and a two-note chord.
const std::string kDocument = R"({
  "title": "Prelude", "fifths": -3, "minor": true,
  "measures": [{"number": 1, "start": {"num": 0, "den": 1}, "length": {"num": 1, "den": 1},
                "numerator": 4, "denominator": 4, "signature_change": true,
                "tempos": [[96, {"num": 1, "den": 4}]]}],
  "parts": [{"id": "P1", "name": "Piano", "track": 3, "clef": "treble", "transposition": 0,
             "measures": [{"voices": [[
               {"offset": {"num": 0, "den": 1}, "duration": {"num": 1, "den": 4}, "note_type": "quarter",
                "dots": 0, "tuplet": null, "pitches": [], "articulation": "normal", "beam": "none",
                "stem_up": false},
               {"offset": {"num": 1, "den": 4}, "duration": {"num": 3, "den": 4}, "note_type": "half",
                "dots": 1, "pitches": [
                  {"step": 0, "alter": 0.0, "octave": 4, "midi": 60.0, "note_id": 12884901895,
                   "tie_start": true, "tie_stop": false, "show_accidental": false},
                  {"step": 2, "alter": -1, "octave": 4, "midi": 63.0, "note_id": 12884901896,
                   "tie_start": false, "tie_stop": false, "show_accidental": true}],
                "articulation": "staccato", "span": {"file": 0, "start": 1, "end": 2}, "beam": "none",
                "stem_up": true}]]}]}],
  "warnings": ["a quintuplet was quantised"]
})";

// The document with the first `from` replaced by `to`.
std::string with(std::string from, std::string to) {
  std::string s = kDocument;
  // Only the first occurrence is replaced. For example, `"beam": "none",` first appears on the
  // rest, which is why its failure path below is voices[0][0].
  const auto at = s.find(from);
  // If the pattern is missing, the test fails here instead of going on with the unchanged
  // document, which would decode and could pass for the wrong reason.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(ScoreDocument, DecodesEveryField) {
  auto doc = ScoreDocument::decode(kDocument);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->title, "Prelude");
  EXPECT_EQ(doc->fifths, -3);
  EXPECT_TRUE(doc->minor);
  ASSERT_EQ(doc->measures.size(), 1u);
  const ScoreMeasure& m = doc->measures[0];
  EXPECT_EQ(m.length, (Ratio{1, 1}));
  EXPECT_TRUE(m.signature_change);
  ASSERT_EQ(m.tempos.size(), 1u);
  EXPECT_EQ(m.tempos[0], (ScoreTempo{96, {1, 4}}));
  const auto& voice = doc->parts.at(0).measures.at(0).voices.at(0);
  ASSERT_EQ(voice.size(), 2u);
  EXPECT_TRUE(voice[0].is_rest());
  EXPECT_FALSE(voice[0].tuplet);
  const ScoreElement& chord = voice[1];
  EXPECT_EQ(chord.note_type, ScoreNoteType::half);
  EXPECT_EQ(chord.dots, 1);
  EXPECT_EQ(chord.articulation, "staccato");
  EXPECT_TRUE(chord.stem_up);
  ASSERT_EQ(chord.pitches.size(), 2u);
  // 12884901895 is 3 × 4294967296 + 7: track 3 in the high 32 bits and index 7 in the low 32, as
  // DerivedValues checks through track() and index().
  EXPECT_EQ(chord.pitches[0].note_id, 3ull * (1ull << 32) + 7);
  EXPECT_TRUE(chord.pitches[0].tie_start);
  // The wire wrote this alter as the integer -1, while the first pitch wrote 0.0; both decode as
  // numbers.
  EXPECT_EQ(chord.pitches[1].alter, -1);
  EXPECT_TRUE(chord.pitches[1].show_accidental);
  EXPECT_EQ(doc->warnings, std::vector<std::string>{"a quintuplet was quantised"});
}

TEST(ScoreDocument, AcceptsWhatTheWireAllows) {
  struct Case {
    const char* what;
    std::string json;
  };
  // Every case must decode. The tuplet case is first because it is decoded again below to check
  // its value. Extra tempo elements are ignored, 1.0 passes as the integer 1, and camelCase or
  // doubled-underscore keys match through keyed_json's key rule.
  const Case cases[] = {
      {"a tuplet", with(R"("tuplet": null)", R"("tuplet": {"actual": 3, "normal": 2})")},
      {"tempo elements beyond two", with(R"([96, {"num": 1, "den": 4}])", R"([96, {"num": 1, "den": 4}, "x", 5])")},
      {"a whole number written with a fraction", with(R"("dots": 1)", R"("dots": 1.0)")},
      {"camel-case keys", with(R"("note_type": "half")", R"("noteType": "half")")},
      {"a doubled underscore", with(R"("stem_up": true)", R"("stem__up": true)")},
      {"an empty document",
       R"({"title": "", "fifths": 0, "minor": false, "measures": [], "parts": [], "warnings": []})"},
  };
  for (const Case& c : cases) {
    auto doc = ScoreDocument::decode(c.json);
    // error() is read only on failure, so the ternary guards it.
    EXPECT_TRUE(doc) << c.what << ": " << (doc ? "" : doc.error());
  }
  auto triplet = ScoreDocument::decode(cases[0].json);
  ASSERT_TRUE(triplet);
  EXPECT_EQ(triplet->parts[0].measures[0].voices[0][0].tuplet, (ScoreTuplet{3, 2}));
}

TEST(ScoreDocument, RefusesTheWholeDocumentForOneBadValue) {
  struct Case {
    const char* what;
    std::string json;
    // A part of the message: where, and what.
    const char* says;
  };
  // Each case must fail, and its message must contain the fragment: a path such as
  // measures[0].tempos[0][0], then the kind of fault. A repeated key and two spellings of one
  // field are both duplicates, and the second is reported under the later spelling. "Title"
  // matches nothing, so title counts as missing.
  const Case cases[] = {
      {"a missing key", with(R"("minor": true,)", ""), "missing field `minor`"},
      {"a null title", with(R"("title": "Prelude")", R"("title": null)"), "title: invalid type: null"},
      {"a null bpm", with("[96,", "[null,"), "measures[0].tempos[0][0]: invalid type: null"},
      {"a tempo as an object", with(R"([96, {"num": 1, "den": 4}])", R"({"bpm": 96, "beat_unit": {"num": 1, "den": 4}})"),
       "measures[0].tempos[0]: invalid type: map"},
      {"a tempo of one element", with(R"([96, {"num": 1, "den": 4}])", "[96]"), "invalid length 1"},
      {"a zero denominator", with(R"("length": {"num": 1, "den": 1})", R"("length": {"num": 1, "den": 0})"),
       "measures[0].length.den: invalid value: integer `0`"},
      {"a ratio as an array", with(R"("length": {"num": 1, "den": 1})", R"("length": [1, 1])"),
       "measures[0].length: invalid type: sequence"},
      {"a fractional numerator", with(R"("length": {"num": 1, "den": 1})", R"("length": {"num": 1.5, "den": 1})"),
       "invalid value: floating point `1.5`"},
      {"a note type longer than a whole", with(R"("note_type": "half")", R"("note_type": "breve")"),
       "voices[0][1].note_type: invalid value: string \"breve\""},
      {"a capitalised beam", with(R"("beam": "none",)", R"("beam": "None",)"), "voices[0][0].beam: invalid value"},
      {"a negative note id", with("12884901895", "-1"), "note_id: invalid value: integer `-1`"},
      {"a note id beyond 64 bits", with("12884901895", "18446744073709551616"), "note_id: invalid value"},
      {"a boolean as a number", with(R"("minor": true)", R"("minor": 1)"), "minor: invalid type: integer `1`"},
      {"a repeated key", with(R"("minor": true,)", R"("minor": true, "minor": false,)"), "duplicate field `minor`"},
      {"two spellings of one key", with(R"("stem_up": true)", R"("stem_up": true, "stemUp": true)"),
       "duplicate field `stemUp`"},
      {"a capitalised key", with(R"("title")", R"("Title")"), "missing field `title`"},
      {"a null element", with(R"("voices": [[)", R"("voices": [[null, )"), "voices[0][0]: invalid type: null"},
  };
  for (const Case& c : cases) {
    auto doc = ScoreDocument::decode(c.json);
    ASSERT_FALSE(doc) << c.what;
    EXPECT_NE(doc.error().find(c.says), std::string::npos) << c.what << ": " << doc.error();
  }
  // Empty text, non-objects, non-JSON and an object lacking the required fields are all refused.
  for (const char* text : {"", "null", "[]", "{\"error\": 5}", "not json"}) {
    EXPECT_FALSE(ScoreDocument::decode(text)) << text;
  }
}

TEST(ScoreDocument, PercussionNotesStandOnTheMiddleLine) {
  // The percussion clef rewrites the chord's E-flat (step 2, alter -1, shown) to step 6, octave 4,
  // natural and hidden. It keeps midi, note_id and ties, and forces every stem up, including the
  // rest's.
  const std::string drums = with(R"("clef": "treble")", R"("clef": "percussion")");
  auto doc = ScoreDocument::decode(drums);
  ASSERT_TRUE(doc) << doc.error();
  const auto& voice = doc->parts[0].measures[0].voices[0];
  EXPECT_TRUE(voice[0].stem_up);  // the rest too
  EXPECT_TRUE(voice[1].stem_up);
  const ScorePitch& p = voice[1].pitches[1];
  EXPECT_EQ(p.step, 6);
  EXPECT_EQ(p.octave, 4);
  EXPECT_EQ(p.alter, 0);
  EXPECT_FALSE(p.show_accidental);
  // position is octave × 7 + step, so 4 × 7 + 6 = 34, the treble middle line in the StaffGeometry
  // test.
  EXPECT_EQ(p.position(), 34);
  EXPECT_EQ(p.midi, 63.0);
  EXPECT_EQ(p.note_id, 12884901896u);
  EXPECT_TRUE(voice[1].pitches[0].tie_start);

  // The comparison is exact: another spelling is decoded as written.
  auto other = ScoreDocument::decode(with(R"("clef": "treble")", R"("clef": "Percussion")"));
  ASSERT_TRUE(other);
  // "Percussion" does not match, so the rest keeps stem_up false and the E-flat keeps step 2,
  // exactly as in kDocument.
  EXPECT_FALSE(other->parts[0].measures[0].voices[0][0].stem_up);
  EXPECT_EQ(other->parts[0].measures[0].voices[0][1].pitches[1].step, 2);
}

TEST(ScoreDocument, DerivedValues) {
  struct Case {
    std::int64_t step, octave;
    std::int64_t position;
  };
  // position = octave × 7 + step: (3, 5) gives 38 and (0, -1) gives -7.
  for (const Case& c : {Case{0, 4, 28}, Case{6, 4, 34}, Case{3, 5, 38}, Case{0, -1, -7}}) {
    ScorePitch p;
    p.step = c.step;
    p.octave = c.octave;
    EXPECT_EQ(p.position(), c.position);
  }
  ScorePitch huge;
  huge.octave = std::numeric_limits<std::int64_t>::max();
  // An octave of int64 max gives int64 max instead of overflowing.
  EXPECT_EQ(huge.position(), std::numeric_limits<std::int64_t>::max());

  struct Id {
    std::uint64_t id;
    std::uint32_t track, index;
  };
  // track() is the high 32 bits and index() the low 32; all ones gives the uint32 maximum for
  // both.
  for (const Id& c : {Id{3ull * (1ull << 32) + 7, 3, 7}, Id{0, 0, 0}, Id{~0ull, 4294967295u, 4294967295u}}) {
    ScorePitch p;
    p.note_id = c.id;
    EXPECT_EQ(p.track(), c.track);
    EXPECT_EQ(p.index(), c.index);
  }

  EXPECT_EQ(note_type_named("thirty_second"), ScoreNoteType::thirtySecond);
  // Lookups use the exact snake_case wire name, so camelCase or capitalised names give nullopt.
  EXPECT_EQ(note_type_named("thirtySecond"), std::nullopt);
  EXPECT_EQ(beam_named("continue"), ScoreBeam::continue_);
  EXPECT_EQ(beam_named("End"), std::nullopt);
  // Every row of kNoteTypes must map back from its wire name to its own type.
  for (const ScoreNoteTypeRow& r : kNoteTypes) EXPECT_EQ(note_type_named(r.wire), r.type);
  EXPECT_FALSE(has_stem(ScoreNoteType::whole));
  EXPECT_TRUE(is_hollow(ScoreNoteType::half));
  EXPECT_EQ(flags(ScoreNoteType::oneTwentyEighth), 5);
}

TEST(KeyedJson, KeyRule) {
  struct Case {
    const char* wire;
    const char* field;
    bool names;
  };
  const Case cases[] = {
      {"note_type", "noteType", true},       {"noteType", "noteType", true},
      {"signature_change", "signatureChange", true}, {"show_accidental", "showAccidental", true},
      {"note_type_", "noteType", true},      {"notetype", "noteType", false},
      {"Note_type", "noteType", false},      {"note_types", "noteType", false},
      {"note", "noteType", false},           {"num", "num", true},
  };
  // key_names(wire, field) accepts snake_case or camelCase and a trailing underscore. It refuses a
  // changed first letter, a missing underscore, or extra or missing letters.
  for (const Case& c : cases) EXPECT_EQ(keyed_json::key_names(c.wire, c.field), c.names) << c.wire;
}

// Every score the engine writes in its own tests, and ours, decodes.
TEST(ScoreDocument, DecodesTheEnginesScores) {
  // TONVEL_FIXTURES is a macro naming the fixture root; the engine's folder is reached by a
  // relative climb from there.
  const std::filesystem::path ours = std::filesystem::path(TONVEL_FIXTURES) / "score";
  const std::filesystem::path engines = ours / "../../../../../../engine/tonvel-interop/tests/fixtures/score";
  int count = 0;
  for (const auto& folder : {ours, engines}) {
    // directory_iterator throws if a folder is missing, so a moved fixture folder fails the test
    // rather than skipping it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      auto doc = ScoreDocument::decode(text.str());
      EXPECT_TRUE(doc) << entry.path() << ": " << (doc ? "" : doc.error());
      ++count;
    }
  }
  // Without this floor, two empty folders would pass without decoding anything.
  EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace tonvel_ui::core::score
