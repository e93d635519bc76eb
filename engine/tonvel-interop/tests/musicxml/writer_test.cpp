// The MusicXML document: divisions, layout, voices, notes and their marks.

#include <gtest/gtest.h>

#include <filesystem>

#include "musicxml/divisions.hpp"
#include "support/compile.hpp"
#include "support/compositions.hpp"
#include "support/programs.hpp"
#include "support/tools.hpp"
#include "tonvel_interop/musicxml/musicxml.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_interop::musicxml {
namespace {

using score::Rational;
using score::Score;
using testing::note;
using testing::program;
using testing::Program;
using testing::Track;
using testing::R;
using testing::track;
using tonvel_ir::music::Articulation;
using tonvel_ir::music::NoteEvent;
using tonvel_ir::time::SignaturePoint;

// Keeps only the document text and drops the export's warnings.
std::string xml(const Program& p) { return program_to_musicxml(p).text; }

// Builds a single track named "a" with one signature at time 0, which replaces whatever signatures
// program() sets; the default is 4/4.
std::string xml_of(std::vector<NoteEvent> notes, std::uint32_t num = 4, std::uint32_t den = 4) {
  Program p = program({track("a", std::move(notes))});
  p.signatures = {SignaturePoint{R(0, 1), num, den}};
  return xml(p);
}

// Lines joined with line feeds, each indented as given by its leading spaces.
std::string lines(std::initializer_list<const char*> ls) {
  // Every line gets its own line feed, the last one too, so an expected block can be matched at
  // any position inside a larger document.
  std::string out;
  for (const char* l : ls) {
    out += l;
    out += '\n';
  }
  return out;
}

bool has(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

std::size_t count(const std::string& doc, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches are counted: "aa" is
  // found twice in "aaa".
  for (auto at = doc.find(part); at != std::string::npos; at = doc.find(part, at + 1)) ++n;
  return n;
}

// Times here are in whole notes and divisions count parts of a quarter, so each value is taken
// times 4: 1/8 gives 1/2 quarter (2 divisions) and 1/12 gives 1/3 quarter (3).
TEST(MusicXmlDivisions, TheLeastCommonMultipleOfQuarterDenominators) {
  auto divisions = [](std::vector<NoteEvent> notes) {
    return divisions_of(score::build_score(program({track("a", std::move(notes))})));
  };
  // A note at 1/4 that lasts 3/4 gives 1 and 3 quarters, so a single division per quarter is
  // enough.
  EXPECT_EQ(divisions({note(R(0, 1), R(1, 4), 60), note(R(1, 4), R(3, 4), 62)}), 1);
  EXPECT_EQ(divisions({note(R(0, 1), R(1, 4), 60), note(R(1, 4), R(1, 8), 62)}), 2);
  EXPECT_EQ(divisions({note(R(0, 1), R(1, 12), 60)}), 3);
  // 1/12 needs 3 and 1/8 needs 2, and their least common multiple is 6.
  EXPECT_EQ(divisions({note(R(0, 1), R(1, 12), 60), note(R(1, 2), R(1, 8), 62)}), 6);
  // A value that would take the divisions past a million is left out.
  Score s;
  // A hand-built score with no parts, so only the measures' values feed the divisions; the first
  // measure's whole note adds only 1.
  s.measures.push_back(score::MeasureInfo{1, R(0, 1), R(1, 1), 4, 4, true, {}});
  s.measures.push_back(score::MeasureInfo{2, R(1, 1), R(1, 999983), 4, 4, false, {}});
  s.measures.push_back(score::MeasureInfo{3, R(1, 1), R(1, 12), 4, 4, false, {}});
  s.measures.push_back(score::MeasureInfo{4, R(1, 1), R(1, 4000000), 4, 4, false, {}});
  // 4 × 1/999983 takes the prime 999983; 1/12 and 1/4000000 would go past.
  EXPECT_EQ(divisions_of(s), 999983);
  // in_divisions multiplies by 4 and by the divisions, then rounds to the nearest integer: 1/3 × 4
  // × 1 = 1.33 gives 1.
  EXPECT_EQ(in_divisions(R(1, 3), 1), 1);   // 4/3 rounds to 1
  EXPECT_EQ(in_divisions(R(1, 8), 1), 1);   // a half rounds away from zero
  // Rounding is symmetric: -1/8 gives -0.5, which goes to -1.
  EXPECT_EQ(in_divisions(R(-1, 8), 1), -1);
  EXPECT_EQ(in_divisions(R(3, 4), 1), 3);
}

TEST(MusicXmlDocument, HeaderPartListAndEscapes) {
  // The part name "a<b" and the title both hold characters that must be escaped in the header.
  Program p = program({track("a<b", {note(R(0, 1), R(1, 1), 60)})});
  p.title = "Rock & Roll";
  const std::string doc = xml(p);
  // The header is everything before the first part, and it is compared line by line, with the
  // default track's instrument name and MIDI channel 1.
  EXPECT_EQ(doc.substr(0, doc.find("  <part id=")),
            lines({R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)",
                   R"(<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">)",
                   R"(<score-partwise version="4.0">)", "  <work>",
                   "    <work-title>Rock &amp; Roll</work-title>", "  </work>",
                   "  <identification>", "    <encoding>",
                   "      <software>ZUPH Tonvel 0.1.0</software>", "    </encoding>",
                   "  </identification>", "  <part-list>", R"(    <score-part id="P1">)",
                   "      <part-name>a&lt;b</part-name>", R"(      <score-instrument id="P1-I1">)",
                   "        <instrument-name>GrandPiano</instrument-name>", "      </score-instrument>",
                   R"(      <midi-instrument id="P1-I1">)", "        <midi-channel>1</midi-channel>",
                   "      </midi-instrument>", "    </score-part>", "  </part-list>"}));
  // The document ends with a line feed after the root's closing tag.
  EXPECT_TRUE(doc.ends_with("  </part>\n</score-partwise>\n"));
  // An empty title still has its element.
  Program untitled = program({});
  untitled.title.clear();
  EXPECT_TRUE(has(xml(untitled), "    <work-title></work-title>\n"));
}

TEST(MusicXmlDocument, AnEmptyMeasureIsAWholeMeasureRest) {
  Program p = program({track("a", {})});
  // At 3/4 with one division per quarter, the whole-measure rest lasts 3.
  p.signatures = {SignaturePoint{R(0, 1), 3, 4}};
  const std::string doc = xml(p);
  EXPECT_TRUE(has(doc, lines({"      <note>", R"(        <rest measure="yes"/>)",
                              "        <duration>3</duration>", "        <voice>1</voice>",
                              "      </note>"})))
      << doc;
}

// Divisions here are 1, so a 4/4 measure lasts 4.
TEST(MusicXmlDocument, VoicesBackUpAndMoveForward) {
  // Voice 1: a half note; voice 2: a quarter from beat 2.
  Score s = score::build_score(program({track("a", {note(R(0, 1), R(1, 2), 72, 1),
                                                    note(R(1, 4), R(1, 4), 60, 2)})}));
  // Drop the rests so that the writer has to fill the gaps itself.
  for (auto& v : s.parts[0].measures[0].voices) std::erase_if(v, [](const score::Element& e) { return e.is_rest(); });
  // Writes the edited score directly, so the writer has to fill the rests that were erased.
  const std::string doc = score_to_musicxml(s);
  // After voice 1's half note (2), a forward of 2 fills the measure, a backup of 4 returns to its
  // start, and a forward of 1 reaches beat 2, where voice 2's quarter begins.
  EXPECT_TRUE(has(doc, lines({"        <voice>1</voice>", "        <type>half</type>",
                              "        <stem>up</stem>", "      </note>", "      <forward>",
                              "        <duration>2</duration>", "      </forward>",
                              "      <backup>", "        <duration>4</duration>",
                              "      </backup>", "      <forward>",
                              "        <duration>1</duration>", "      </forward>", "      <note>"})))
      << doc;
}

// A voice with no note in a measure is not written there: importers would
// show its whole-measure rest beside the notes of the other voices.
TEST(MusicXmlDocument, VoicesWithoutNotesAreLeftOutOfTheirMeasures) {
  // Measure 1: two overlapping notes, two voices. Measure 2: one note.
  const std::string doc = xml_of({note(R(0, 1), R(1, 2), 72, 1), note(R(0, 1), R(1, 4), 60, 2),
                                  note(R(1, 1), R(1, 4), 64, 1)});
  // The rest of the document from measure 2 on; there is only one part, so this holds only measure
  // 2.
  const std::string second = doc.substr(doc.find(R"(<measure number="2">)"));
  EXPECT_EQ(count(doc, "<voice>2</voice>"), 2u) << doc;  // the quarter and its rest
  // Measure 2 has a single voice, so there is nothing to back up over.
  EXPECT_FALSE(has(second, "<backup>")) << second;
  EXPECT_FALSE(has(second, "<voice>2</voice>")) << second;
  // The first voice is written even when it rests, so that the measure is
  // full.
  const std::string empty = xml(program({track("a", {note(R(0, 1), R(1, 4), 60)}), track("b", {})}));
  // Only track b, which has no notes, gets a whole-measure rest; track a's measure is filled by
  // its quarter and the rests after it.
  EXPECT_EQ(count(empty, R"(<rest measure="yes"/>)"), 1u) << empty;
}

TEST(MusicXmlDocument, DrumsAreUnpitchedOnTheirInstrument) {
  Track kick = track("kick", {note(R(0, 1), R(1, 4), 36), note(R(1, 4), R(1, 4), 37)});
  // The instrument names a drum, which makes the part unpitched.
  kick.instrument = tonvel_ir::music::InstrumentSpec{"Kick", "kick", {}, std::nullopt};
  Track hat = track("hat", {note(R(0, 1), R(1, 4), 42)});
  hat.instrument = tonvel_ir::music::InstrumentSpec{"HiHat", "hihat", {}, std::nullopt};
  Track lead = track("lead", {note(R(0, 1), R(1, 4), 61)});
  // Lead comes first, so it is P1 and the kick is P2.
  const std::string doc = xml(program({lead, kick, hat}));
  // Drums on channel 10 with their General MIDI key (MusicXML counts both
  // from 1); the next pitched track would take channel 2.
  EXPECT_TRUE(has(doc, lines({R"(    <score-part id="P2">)", "      <part-name>kick</part-name>",
                              R"(      <score-instrument id="P2-I1">)",
                              "        <instrument-name>Kick</instrument-name>", "      </score-instrument>",
                              R"(      <midi-instrument id="P2-I1">)", "        <midi-channel>10</midi-channel>",
                              "        <midi-unpitched>37</midi-unpitched>", "      </midi-instrument>",
                              "    </score-part>"})))
      << doc;
  // The hat's key 42 is written as 43.
  EXPECT_TRUE(has(doc, "        <midi-unpitched>43</midi-unpitched>\n"));
  // Holds both drum parts, kick (P2) and hat (P3).
  const std::string drums = doc.substr(doc.find(R"(<part id="P2">)"));
  // Every kick sits in the bottom space whatever its pitch, with no sharp.
  EXPECT_TRUE(has(drums, lines({"      <note>", "        <unpitched>", "          <display-step>F</display-step>",
                                "          <display-octave>4</display-octave>", "        </unpitched>",
                                "        <duration>1</duration>", R"(        <instrument id="P2-I1"/>)",
                                "        <voice>1</voice>"})))
      << drums;
  // Both kick notes, keys 36 and 37, land on F4 in the bottom space.
  EXPECT_EQ(count(drums, "<display-step>F</display-step>"), 2u);
  EXPECT_FALSE(has(drums, "<pitch>"));
  EXPECT_FALSE(has(drums, "<accidental>"));
  // Only the hat note gets the x notehead.
  EXPECT_EQ(count(drums, "<notehead>x</notehead>"), 1u);
  // The hat sits on G5, above the staff.
  EXPECT_TRUE(has(drums, "<display-step>G</display-step>\n          <display-octave>5</display-octave>"));
  // The pitched part keeps its pitches and its sharp.
  const std::string lead_part = doc.substr(0, doc.find(R"(<part id="P2">)"));
  // Key 61 is written with a sharp.
  EXPECT_TRUE(has(lead_part, "<accidental>sharp</accidental>"));
  EXPECT_FALSE(has(lead_part, "<unpitched>"));
}

TEST(MusicXmlDocument, AChordWithAStaccato) {
  // A staccato C–E–G eighth chord followed by a plain C5 eighth.
  std::vector<NoteEvent> notes{note(R(0, 1), R(1, 8), 60), note(R(0, 1), R(1, 8), 64),
                               note(R(0, 1), R(1, 8), 67), note(R(1, 8), R(1, 8), 72)};
  for (auto& n : notes) n.articulation = Articulation::Staccato;
  notes[3].articulation = Articulation::Normal;
  Score s = score::build_score(program({track("a", notes)}));
  // Forcing the accidental on the chord's E makes the writer print a natural.
  s.parts[0].measures[0].voices[0][0].pitches[1].show_accidental = true;
  const std::string doc = score_to_musicxml(s);
  EXPECT_TRUE(has(doc, lines({"      <note>", "        <pitch>", "          <step>C</step>",
                              "          <octave>4</octave>", "        </pitch>",
                              "        <duration>1</duration>", "        <voice>1</voice>",
                              "        <type>eighth</type>", "        <stem>up</stem>",
                              R"(        <beam number="1">begin</beam>)", "        <notations>",
                              "          <articulations>", "            <staccato/>",
                              "          </articulations>", "        </notations>",
                              "      </note>", "      <note>", "        <chord/>",
                              "        <pitch>", "          <step>E</step>",
                              "          <octave>4</octave>", "        </pitch>",
                              "        <duration>1</duration>", "        <voice>1</voice>",
                              "        <type>eighth</type>",
                              "        <accidental>natural</accidental>",
                              "        <stem>up</stem>", "      </note>", "      <note>",
                              "        <chord/>"})))
      << doc;
  // The staccato is written once, on the chord's first note, and not repeated on the chord
  // members.
  EXPECT_EQ(count(doc, "<staccato/>"), 1u);
  // E and G each carry a chord tag; C is the chord's first note and has none.
  EXPECT_EQ(count(doc, "<chord/>"), 2u);
  // One beam begins on the chord's first note and ends on the C5; the other chord notes repeat
  // neither.
  EXPECT_EQ(count(doc, R"(<beam number="1">)"), 2u);
}

TEST(MusicXmlDocument, ArticulationsAndTheTremolo) {
  // Returns the text from "<notations>" up to, but not including, "</notations>", or an empty
  // string when the note has no notations.
  auto marks = [](Articulation a) {
    NoteEvent n = note(R(0, 1), R(1, 1), 60);
    n.articulation = a;
    const std::string doc = xml(program({track("a", {n})}));
    const auto from = doc.find("<notations>");
    const auto to = doc.find("</notations>");
    return from == std::string::npos ? std::string() : doc.substr(from, to - from);
  };
  EXPECT_TRUE(has(marks(Articulation::Marcato), R"(<strong-accent type="up"/>)"));
  // Pizzicato is written as a plain staccato.
  EXPECT_TRUE(has(marks(Articulation::Pizzicato), "<staccato/>"));
  EXPECT_TRUE(has(marks(Articulation::Staccatissimo), "<staccatissimo/>"));
  EXPECT_TRUE(has(marks(Articulation::Tenuto), "<tenuto/>"));
  EXPECT_TRUE(has(marks(Articulation::Accent), "<accent/>"));
  // The tremolo goes under ornaments rather than articulations; the trailing spaces are the indent
  // before the closing tag.
  EXPECT_EQ(marks(Articulation::Tremolo),
            "<notations>\n          <ornaments>\n"
            "            <tremolo type=\"single\">3</tremolo>\n          </ornaments>\n        ");
  // Legato and Normal add no notations element at all.
  EXPECT_EQ(marks(Articulation::Legato), "");
  EXPECT_EQ(marks(Articulation::Normal), "");
}

TEST(MusicXmlDocument, TempoMarks) {
  Program p = program({track("a", {note(R(0, 1), R(1, 1), 60), note(R(1, 1), R(1, 1), 62)})});
  // The first point's beat is a dotted quarter (3/8), and the second point's beat is a half (1/2).
  p.tempo_map.points = {{R(0, 1), 60.0, R(3, 8), false}, {R(1, 1), 72.5, R(1, 2), false}};
  const std::string doc = xml(p);
  // The sound tempo counts quarters: 60 beats of 3/8 give 60 × (3/8) / (1/4) = 90.
  EXPECT_TRUE(has(doc, lines({R"(      <direction placement="above">)", "        <direction-type>",
                              "          <metronome>",
                              "            <beat-unit>quarter</beat-unit>",
                              "            <beat-unit-dot/>",
                              "            <per-minute>60</per-minute>", "          </metronome>",
                              "        </direction-type>", R"(        <sound tempo="90"/>)",
                              "      </direction>"})))
      << doc;
  // 72.5 half notes a minute give 145 quarters.
  EXPECT_TRUE(has(doc, lines({"            <beat-unit>half</beat-unit>",
                              "            <per-minute>72.5</per-minute>", "          </metronome>",
                              "        </direction-type>", R"(        <sound tempo="145"/>)"})));
}

// Importers show a tempo direction once for every part that carries it.
TEST(MusicXmlDocument, TempoMarksAreWrittenIntoTheFirstPartOnly) {
  // Two parts of two measures each, with a tempo point at each measure.
  Program p = program({track("a", {note(R(0, 1), R(2, 1), 60)}), track("b", {note(R(0, 1), R(2, 1), 48)})});
  p.tempo_map.points = {{R(0, 1), 80.0, R(1, 4), true}, {R(1, 1), 120.0, R(1, 4), false}};
  const std::string doc = xml(p);
  const std::string second = doc.substr(doc.find(R"(<part id="P2">)"));
  // Both metronome marks and both sound elements are in the first part.
  EXPECT_EQ(count(doc, "<metronome>"), 2u) << doc;
  EXPECT_EQ(count(doc, "<sound tempo="), 2u);
  EXPECT_FALSE(has(second, "<direction")) << second;
}

TEST(MusicXmlDocument, AttributesTranspositionSignatureChangesAndTheFinalBarLine) {
  Track clarinet = track("cl", {note(R(0, 1), R(1, 1), 60)});
  // Score transposition 2 is written as chromatic -2.
  clarinet.score_transposition = 2;
  Program p = program({clarinet, track("b", {note(R(0, 1), R(1, 1), 64)})});
  // Each 4/4 measure lasts one whole note, so the change at 2 starts measure 3.
  p.signatures = {SignaturePoint{R(0, 1), 4, 4}, SignaturePoint{R(2, 1), 3, 4}};
  // An end of 11/4 gives two 4/4 measures (8/4) and one 3/4 measure, so measure 3 is the last one.
  p.end = R(11, 4);
  const std::string doc = xml(p);
  // Divisions, key, time and clef come first, and only the transposed part adds the transpose
  // element.
  EXPECT_TRUE(has(doc, lines({R"(    <measure number="1">)", "      <attributes>",
                              "        <divisions>1</divisions>", "        <key>",
                              "          <fifths>0</fifths>", "          <mode>major</mode>",
                              "        </key>", "        <time>", "          <beats>4</beats>",
                              "          <beat-type>4</beat-type>", "        </time>",
                              "        <clef>", "          <sign>G</sign>",
                              "          <line>2</line>", "        </clef>", "        <transpose>",
                              "          <chromatic>-2</chromatic>", "        </transpose>",
                              "      </attributes>"})))
      << doc;
  EXPECT_EQ(count(doc, "<transpose>"), 1u);
  // The change repeats the time only, in every part.
  EXPECT_EQ(count(doc, lines({R"(    <measure number="3">)", "      <attributes>",
                              "        <time>", "          <beats>3</beats>",
                              "          <beat-type>4</beat-type>", "        </time>",
                              "      </attributes>"})),
            2u);
  // Each of the two parts has attributes in measure 1 and measure 3.
  EXPECT_EQ(count(doc, "<attributes>"), 4u);
  // The final bar line closes the last measure of every part.
  EXPECT_EQ(count(doc, lines({R"(      <barline location="right">)",
                              "        <bar-style>light-heavy</bar-style>", "      </barline>",
                              "    </measure>", "  </part>"})),
            2u);
  // No other bar lines are written besides the final one in each part.
  EXPECT_EQ(count(doc, "<barline"), 2u);
}

TEST(MusicXmlDocument, TiesTupletsAndQuarterTones) {
  // Triplet eighths make three divisions per quarter.
  const std::string doc = xml_of({note(R(3, 4), R(1, 2), 60.5), note(R(5, 4), R(1, 12), 62),
                                  note(R(4, 3), R(1, 12), 64), note(R(17, 12), R(1, 12), 65)});
  // 60.5 is C4 with an alteration of 0.5; one quarter at 3 divisions per quarter lasts 3.
  EXPECT_TRUE(has(doc, lines({"          <step>C</step>", "          <alter>0.5</alter>",
                              "          <octave>4</octave>", "        </pitch>",
                              "        <duration>3</duration>", R"(        <tie type="start"/>)",
                              "        <voice>1</voice>", "        <type>quarter</type>",
                              "        <accidental>quarter-sharp</accidental>"})))
      << doc;
  // The tied second half repeats the quarter-sharp and adds the stop in both the tie and the tied
  // notation.
  EXPECT_TRUE(has(doc, lines({R"(        <tie type="stop"/>)", "        <voice>1</voice>",
                              "        <type>quarter</type>",
                              "        <accidental>quarter-sharp</accidental>",
                              "        <stem>up</stem>", "        <notations>",
                              R"(          <tied type="stop"/>)", "        </notations>"})));
  // The first triplet eighth has three notes in the time of two; it begins both the tuplet bracket
  // and the beam.
  EXPECT_TRUE(has(doc, lines({"        <time-modification>", "          <actual-notes>3</actual-notes>",
                              "          <normal-notes>2</normal-notes>",
                              "        </time-modification>", "        <stem>up</stem>",
                              R"(        <beam number="1">begin</beam>)", "        <notations>",
                              R"(          <tuplet type="start"/>)", "        </notations>"})));
  // One bracket spans the three triplets.
  EXPECT_EQ(count(doc, R"(<tuplet type="start"/>)"), 1u);
  EXPECT_EQ(count(doc, R"(<tuplet type="stop"/>)"), 1u);
}

TEST(MusicXmlDocument, MatchesTheGoldenOfACompiledComposition) {
  const std::string doc =
      program_to_musicxml(testing::compile_program(testing::composition_source("ties_over_bar_lines")))
          .text;
  // TONVEL_FIXTURES gives the root folder for the golden files.
  const std::filesystem::path golden =
      std::filesystem::path(TONVEL_FIXTURES) / "musicxml" / "ties_over_bar_lines.xml";
  EXPECT_TRUE(tonvel_testing::matches_golden(doc, golden));
}

TEST(MusicXmlDocument, DurationsTooFineForTheDivisionsAreRounded) {
  // 1/(3 × 2^61) cannot join the divisions: the forward over it rounds to 0.
  const Rational tiny{1, std::int64_t{3} << 61};
  // The tiny note comes first, so the D starts after a gap too fine for the divisions.
  Score s = score::build_score(program({track("b", {note(R(0, 1), tiny, 60),
                                                    note(tiny, R(1, 4), 62)})}));
  const std::string doc = score_to_musicxml(s);
  EXPECT_TRUE(has(doc, lines({"      <forward>", "        <duration>0</duration>",
                              "      </forward>", "      <note>", "        <pitch>",
                              "          <step>D</step>"})))
      << doc;
}

TEST(MusicXmlDocument, WarningsComeFromTheScore) {
  // A quarter-tone pitch, 60.5, raises one warning from the score.
  const MusicXmlExport out = program_to_musicxml(
      program({track("m", {note(R(0, 1), R(1, 4), 60.5)})}));
  ASSERT_EQ(out.warnings.size(), 1u);
  // The warning is prefixed with the track's name.
  EXPECT_EQ(out.warnings[0], "m: microtonal pitches are written as fractional alterations");
}

}  // namespace
}  // namespace tonvel_interop::musicxml
