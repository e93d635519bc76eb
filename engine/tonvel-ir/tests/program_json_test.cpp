/*
 * Tests program_json and write_program, which write a Program as JSON. The empty program is
 * compared byte for byte with a fixture file. The compact layout is checked for the absence of
 * spaces and newlines and for its first and last keys. A program holding one of each record is
 * searched for fragments that fix key order, number forms and how optional values appear. The last
 * test gives a JsonWriter a callback and checks that the pieces it emits, joined, equal the
 * document program_json returns.
 */
#include "tonvel_ir/music/program_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tonvel_ir::music {
namespace {

using time::Rational;

// Binary mode keeps line endings exactly as stored, so the byte-for-byte comparison sees the file
// unchanged. A file that cannot be opened yields an empty string and the comparison fails.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TONVEL_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ProgramJson, EmptyProgramByteForByte) {
  Program p = Program::empty("x");
  // Stats are refreshed first so the written stats block agrees with the program's contents.
  p.refresh_stats();
  EXPECT_EQ(program_json(p), fixture("program/empty.json"));
}

TEST(ProgramJson, CompactLayoutHasTheSameKeys) {
  Program p = Program::empty("x");
  std::string compact = program_json(p, tonvel_base::JsonLayout::Compact);
  // The title "x" holds no space or newline, so any match would come from the layout itself.
  EXPECT_EQ(compact.find_first_of(" \n"), std::string::npos);
  EXPECT_TRUE(compact.starts_with(R"({"ir_version":1,"language_version":"0.1","title":"x","seed":0,)"));
  // The closing double brace shows that the stats object is the document's last member. Counts are
  // written as integers and seconds with a fractional part.
  EXPECT_TRUE(compact.ends_with(R"("max_polyphony":0,"duration_sec":0.0}})"));
}

TEST(ProgramJson, InvalidUtf8TitleIsWrittenAsReplacementCharacters) {
  // A title from a string literal may hold any bytes; the document does not.
  Program p = Program::empty("t\xff\xfe");
  const std::string compact = program_json(p, tonvel_base::JsonLayout::Compact);
  // Each of the two invalid bytes becomes one three-byte U+FFFD sequence, and the valid "t" before
  // them is kept.
  EXPECT_TRUE(compact.starts_with(
      "{\"ir_version\":1,\"language_version\":\"0.1\",\"title\":\"t\xEF\xBF\xBD\xEF\xBF\xBD\","));
  // The replacement happens only in the output; the Program's own title keeps its original bytes.
  EXPECT_EQ(p.title, "t\xff\xfe");
}

// A program with one of each record, written compactly so the expectations
// stay readable.
Program rich_program() {
  Program p = Program::empty("say \"hi\"\nnow");
  // The largest unsigned 64-bit value must come out as an exact integer, not rounded through a
  // double.
  p.seed = 18446744073709551615u;
  p.key = Key{1, -1, 1, Mode::HarmonicMinor};
  // A NaN tempo is written as null.
  p.tempo_map.points[0].bpm = std::nan("");

  Track t;
  t.id = 0;
  t.name = "lead";
  InstrumentSpec inst;
  inst.name = "lead";
  inst.model = "patch";
  // Parameters are written sorted by name (cutoff, gain, partials, shape), and the list entry 1 is
  // written as 1.0.
  inst.params = {{"gain", -3.0}, {"cutoff", 800.0}, {"partials", ListValue{1, 2.5}},
                 {"shape", ChoiceValue{"saw"}}};
  patch::PatchNode osc{"osc", "sine",
                       {{"freq", patch::PatchInput::note(patch::NoteControl::Freq)},
                        {"amp", patch::PatchInput::constant(0.5)}},
                       registry::Rate::Audio,
                       {0, 1, 2}};
  patch::PatchNode d{"d", "delay", {{"in", patch::PatchInput::node(0)}}, registry::Rate::Control, {}};
  inst.patch = patch::PatchSpec{{osc, d}, 0, std::nullopt};
  t.instrument = inst;
  t.output = Output::to_bus(0);
  t.sends.push_back(Send{0, -6.0, true});
  EffectSpec eq;
  eq.kind = "eq";
  eq.preset = "warm";
  eq.mix = 0.25;
  t.effects.push_back(eq);

  NoteEvent plain;
  // 2^32 + 5 = 4294967301 checks that the id keeps its upper 32 bits.
  plain.id = (1ull << 32) + 5;
  plain.start = {1, 4};
  plain.duration = {1, 8};
  plain.notated_start = {1, 4};
  plain.notated_duration = {1, 8};
  plain.start_sec = 0.5;
  plain.end_sec = 0.75;
  plain.pitch = 60.5;
  plain.velocity = 0.8f;
  // The copies differ from plain in one field each, so the fragments show that tied_from_previous
  // and bend are written only when set.
  NoteEvent tied = plain;
  tied.tied_from_previous = true;
  tied.articulation = Articulation::Staccatissimo;
  NoteEvent bent = plain;
  bent.bend = {BendPoint{0.0, 0.0}, BendPoint{0.1, -2.0}};
  t.notes = {plain, tied, bent};

  AutomationLane lane;
  // Effect index 0 refers to the eq added above; the target is written as
  // {"kind":"effect","index":0,"param":"mix"}.
  lane.target = AutomationTarget{AutomationTarget::EffectParam{0, "mix"}};
  lane.points.push_back(AutomationPoint{{1, 2}, 1.0, 0.5, Curve::Exponential});
  t.automation.push_back(lane);
  p.tracks.push_back(t);

  Track audio;
  audio.id = 1;
  audio.name = "drums";
  audio.kind = TrackKind::Audio;
  AudioClip clip;
  clip.asset = "loops/beat.wav";
  clip.start = {2, 1};
  audio.clips.push_back(clip);
  audio.score_transposition = -12;
  p.tracks.push_back(audio);

  Bus bus;
  bus.name = "verb";
  AutomationLane pan;
  pan.target = AutomationTarget{AutomationTarget::InstrumentParam{"cutoff"}};
  bus.automation.push_back(pan);
  p.buses.push_back(bus);
  // With the limit cleared, the master strip writes "peak_limit_db":null.
  p.master.peak_limit_db.reset();
  p.markers.push_back(Marker{"B", {4, 1}, 8.0, {}});
  return p;
}

TEST(ProgramJson, RecordsKeysAndOptionalForms) {
  std::string doc = program_json(rich_program(), tonvel_base::JsonLayout::Compact);
  // On a miss, the fragment and the whole document are printed to show where they diverge.
  auto has = [&](const std::string& part) {
    EXPECT_NE(doc.find(part), std::string::npos) << part << "\nin\n" << doc;
  };
  has(R"("title":"say \"hi\"\nnow","seed":18446744073709551615,"tuning_hz":440.0,)"
      R"("key":{"tonic":1,"tonic_accidental":-1,"tonic_letter":1,"mode":"harmonic_minor"})");
  has(R"("bpm":null,)");
  has(R"("instrument":{"name":"lead","model":"patch","params":{"cutoff":800.0,"gain":-3.0,)"
      R"("partials":[1.0,2.5],"shape":"saw"},"patch":{"nodes":[{"name":"osc","kind":"sine",)"
      R"("inputs":{"amp":{"from":"const","value":0.5},"freq":{"from":"note","value":"freq"}},)"
      R"("rate":"audio","span":{"file":0,"start":1,"end":2}},{"name":"d","kind":"delay",)"
      R"("inputs":{"in":{"from":"node","value":0}},"rate":"control",)"
      R"("span":{"file":0,"start":0,"end":0}}],"output":0,"amp_envelope":null}},)");
  has(R"("effects":[{"kind":"eq","preset":"warm","params":{},"mix":0.25,"bypass":false,)");
  has(R"("sends":[{"bus":0,"gain_db":-6.0,"pre_fader":true}],"output":{"kind":"bus","bus":0},)");
  has(R"({"id":4294967301,"start":{"num":1,"den":4},"duration":{"num":1,"den":8},)"
      R"("notated_start":{"num":1,"den":4},"notated_duration":{"num":1,"den":8},)"
      R"("start_sec":0.5,"end_sec":0.75,"pitch":60.5,"velocity":0.8,"voice":0,)"
      R"("articulation":"normal","span":)");
  has(R"("articulation":"staccatissimo","tied_from_previous":true,"span":)");
  has(R"("articulation":"normal","bend":[{"offset_sec":0.0,"semitones":0.0},)"
      R"({"offset_sec":0.1,"semitones":-2.0}],"span":)");
  has(R"("automation":[{"target":{"kind":"effect","index":0,"param":"mix"},"points":[{"at":)"
      R"({"num":1,"den":2},"at_sec":1.0,"value":0.5,"curve":"exponential"}],)");
  // An audio track writes its instrument as null rather than omitting the key.
  has(R"("kind":"audio","instrument":null,)");
  has(R"("clips":[{"asset":"loops/beat.wav","start":{"num":2,"den":1},"start_sec":0.0,)"
      R"("offset_sec":0.0,"length_sec":null,"gain_db":0.0,"fade_in_sec":0.0,)"
      R"("fade_out_sec":0.0,"span":)");
  has(R"("score_transposition":-12,)");
  has(R"("buses":[{"id":0,"name":"verb","gain_db":0.0,"pan":0.0,"mute":false,"effects":[],)"
      R"("sends":[],"output":{"kind":"master"},"automation":[{"target":{"kind":"instrument",)"
      R"("param":"cutoff"},"points":[],)");
  has(R"("master":{"sample_rate":48000,"gain_db":0.0,"peak_limit_db":null,)");
  has(R"("markers":[{"name":"B","at":{"num":4,"den":1},"at_sec":8.0,"span":)");
  // A false tie flag is omitted, not written as false.
  EXPECT_EQ(doc.find("tied_from_previous\":false"), std::string::npos);
}

TEST(ProgramJson, StreamingMatchesTheWholeDocument) {
  Program p = rich_program();
  // Enough notes to cross several chunk boundaries.
  for (int i = 0; i < 3000; ++i) p.tracks[0].notes.push_back(p.tracks[0].notes[i % 3]);
  std::string streamed;
  int chunks = 0;
  tonvel_base::JsonWriter w(
      [&](std::string_view piece) {
        streamed += piece;
        ++chunks;
      },
      tonvel_base::JsonLayout::Pretty);
  write_program(w, p);
  w.finish();
  // More than two callbacks shows the writer hands out text in pieces during writing, not as one
  // block at the end.
  EXPECT_GT(chunks, 2);
  EXPECT_EQ(streamed, program_json(p));
}

}  // namespace
}  // namespace tonvel_ir::music
