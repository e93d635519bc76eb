// The timeline document: one golden program that uses every member (tempo
// ramps, metre changes, clips, automation, added notes, unknown buses,
// non-finite values), then the bar and naming rules case by case.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "timeline/bars.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_driver::timeline {
namespace {

namespace music = tonvel_ir::music;
using tonvel_ir::time::Rational;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a fraction, dereferencing the result of Rational::make without a check.
Rational r(std::int64_t num, std::int64_t den) { return *Rational::make(num, den); }

// The note's played and notated times are equal, and its seconds come from p's tempo map, so the
// tempo must be set before notes are made.
music::NoteEvent note(std::uint64_t id, Rational start, Rational length, double pitch, const music::Program& p) {
  music::NoteEvent n;
  n.id = id;
  n.start = n.notated_start = start;
  n.duration = n.notated_duration = length;
  n.start_sec = p.tempo_map.seconds_at(start);
  // The end in seconds is the tempo map at start plus length; checked_add's result is dereferenced
  // without a check.
  n.end_sec = p.tempo_map.seconds_at(*tonvel_ir::time::checked_add(start, length));
  n.pitch = pitch;
  return n;
}

music::AutomationPoint point(double at_sec, double value, music::Curve curve) {
  music::AutomationPoint p;
  p.at_sec = at_sec;
  p.value = value;
  p.curve = curve;
  return p;
}

// Two 4/4 bars ramping from 120 to 90 bpm, a 3/4 change in the middle of
// the second bar, then dotted-quarter beats at 60.
music::Program golden_program() {
  music::Program p = music::Program::empty("Ramp \"and\" metre");
  // The largest uint64 value; the golden file shows how it is written.
  p.seed = 18446744073709551615u;
  // The key that the KeyNames test names "Bb minor".
  p.key = music::Key{10, -1, 6, music::Mode::Minor};
  // Positions are in whole notes: the ramp spans the two 4/4 bars from 0 to 2, then 90 bpm until
  // 3, then 60 bpm with a dotted-quarter beat unit of 3/8.
  p.tempo_map.points = {
      {.at = r(0, 1), .bpm = 120.0, .beat_unit = r(1, 4), .ramp = true},
      {.at = r(2, 1), .bpm = 90.0, .beat_unit = r(1, 4), .ramp = false},
      {.at = r(3, 1), .bpm = 60.0, .beat_unit = r(3, 8), .ramp = false},
  };
  // 5/4 falls inside bar 2, which runs from 1 to 2, so by the bar rules the 3/4 metre starts at 2.
  p.signatures = {{.at = r(0, 1), .numerator = 4, .denominator = 4},
                  {.at = r(5, 4), .numerator = 3, .denominator = 4}};
  p.markers = {{.name = "Verse", .at = r(0, 1), .at_sec = 0.0, .span = {}},
               {.name = "Chorus", .at = r(2, 1), .at_sec = p.tempo_map.seconds_at(r(2, 1)), .span = {}}};

  music::Track lead;
  lead.id = 0;
  lead.name = "lead";
  lead.instrument = music::InstrumentSpec{.name = "Lead", .model = "synth", .params = {}, .patch = {}};
  lead.gain_db = -3.5;
  lead.pan = -0.25;
  lead.solo = true;
  lead.output = music::Output::to_bus(0);
  lead.span = {0, 40, 120};
  music::NoteEvent first = note(0, r(0, 1), r(1, 4), 64.5, p);
  first.span = {0, 60, 62};
  music::NoteEvent second = note(1, r(3, 2), r(3, 4), 57.0, p);
  // Played at 3/2 but written at 11/8, so the two start fields differ in the document.
  second.notated_start = r(11, 8);  // played late: the written start stays
  second.velocity = 0.5f;
  second.voice = 2;
  second.span = {1, 5, 7};
  music::NoteEvent added = note(0x80000000u, r(5, 2), r(1, 8), 71.0, p);
  added.span = {9, 0, 0};  // a file the compile does not list
  lead.notes = {first, second, added};
  music::EffectSpec eq;
  eq.kind = "eq";
  eq.preset = "bright";
  // One parameter each of number, list and string type.
  eq.params = {{"gain", 3.0}, {"bands", music::ListValue{100.0, 200.0}}, {"shape", std::string("bell")}};
  eq.mix = 0.5;
  lead.effects = {eq};
  music::AutomationLane gain_lane;
  gain_lane.target.value = music::AutomationTarget::Gain{};
  gain_lane.points = {point(0.0, -6.0, music::Curve::Step), point(2.0, 0.0, music::Curve::Linear)};
  music::AutomationLane cutoff;
  cutoff.target.value = music::AutomationTarget::EffectParam{0, "cutoff"};
  cutoff.points = {point(1.0, 800.0, music::Curve::Exponential)};
  music::AutomationLane attack;
  attack.target.value = music::AutomationTarget::InstrumentParam{"attack"};
  attack.points = {point(0.5, 0.01, music::Curve::Step)};
  // A lane with no points.
  music::AutomationLane pan;
  pan.target.value = music::AutomationTarget::Pan{};
  lead.automation = {gain_lane, cutoff, attack, pan};

  music::Track drums;
  drums.id = 1;
  drums.name = "drums";
  drums.kind = music::TrackKind::Audio;
  // A NaN gain, so the document meets a non-finite value.
  drums.gain_db = kNaN;
  // No bus with id 7 is defined below, so this output refers to an unknown bus.
  drums.output = music::Output::to_bus(7);
  drums.mute = true;
  drums.span = {0, 121, 180};
  drums.clips = {{.asset = "loops/beat.wav", .start = r(0, 1), .start_sec = 0.0, .offset_sec = 0.25,
                  .length_sec = 4.0, .gain_db = -2.0, .fade_in_sec = 0, .fade_out_sec = 0, .span = {}},
                 {.asset = "fx/rise.flac", .start = r(2, 1), .start_sec = 4.5, .offset_sec = 0.0,
                  .length_sec = std::nullopt, .gain_db = 0.0, .fade_in_sec = 0, .fade_out_sec = 0, .span = {}}};
  p.tracks = {lead, drums};

  music::Bus verb;
  verb.id = 0;
  verb.name = "verb";
  // Negative infinity as a gain.
  verb.gain_db = -kInf;
  verb.effects = {music::EffectSpec{.kind = "reverb", .preset = std::nullopt,
                                    .params = {{"mode", std::string("hall")}}, .mix = 1.0, .bypass = true,
                                    .span = {}}};
  music::Bus sub;
  sub.id = 1;
  sub.name = "sub";
  sub.output = music::Output::to_bus(0);
  p.buses = {verb, sub};

  p.master.sample_rate = 44100;
  p.master.gain_db = 1.5;
  p.master.peak_limit_db = std::nullopt;
  p.end = r(11, 4);
  p.end_sec = p.tempo_map.seconds_at(p.end);
  return p;
}

// Only the names reach timeline_json, through source_list_names; the added note's file index 9
// lies past this list.
const SourceList kSources{{"src/main.tonvel", ""}, {"src/lib/riffs.tonvel", ""}};

TEST(TimelineJson, GoldenProgram) {
  // The compact document is compared with the fixture file.
  EXPECT_TRUE(tonvel_testing::matches_golden(timeline_json(golden_program(), source_list_names(kSources)),
                                             TONVEL_FIXTURES "/timeline/ramps_metres_clips_automation.json"));
}

TEST(TimelineJson, PrettyLayoutHoldsTheSameDocument) {
  const music::Program p = golden_program();
  std::string pretty = timeline_json(p, source_list_names(kSources), tonvel_base::JsonLayout::Pretty);
  EXPECT_NE(pretty.find('\n'), std::string::npos);
  // Both layouts must parse to equal JSON, so they differ only in whitespace.
  EXPECT_EQ(nlohmann::json::parse(pretty), nlohmann::json::parse(timeline_json(p, source_list_names(kSources))));
}

nlohmann::json bars_of(const music::Program& p) {
  return nlohmann::json::parse(timeline_json(p, source_list_names(kSources)))["bars"];
}

struct BarCase {
  const char* what;
  std::vector<tonvel_ir::time::SignaturePoint> signatures;
  Rational end;
  // The number of bars, which is also the last bar's number since bars count from 1.
  std::size_t bars;
  // The last bar's beats, length of its "beat_sec", "beat" and "position".
  std::uint64_t beats;
  std::size_t beat_times;
  // JSON fractions in whole notes: beat is one beat's length, position the bar's start.
  std::string beat;
  std::string position;
};

TEST(TimelineJson, Bars) {
  // Bars run up to and including the first one that starts after the end. In 4/4 an end of 2 gives
  // bars at 0, 1, 2 and 3. In the mid-bar case the 4/4 bars start at 0 and 1, the 6/8 bar at 2 and
  // the next at 2 + 3/4 = 11/4. A 100/4 bar lasts 25 whole notes, so an end of 1 gives bars at 0
  // and 25, with only 64 beat times.
  const std::vector<BarCase> cases{
      {"no metre is 4/4; an end of 0 still gets two bars", {}, r(0, 1), 2, 4, 4,
       R"({"den":4,"num":1})", R"({"den":1,"num":1})"},
      {"an end on a bar line gets the bar there and one more", {}, r(2, 1), 4, 4, 4, R"({"den":4,"num":1})",
       R"({"den":1,"num":3})"},
      {"a stored 0 counts as 1 beat of a whole note", {{.at = r(0, 1), .numerator = 0, .denominator = 0}},
       r(1, 1), 3, 1, 1, R"({"den":1,"num":1})", R"({"den":1,"num":2})"},
      {"100 beats, 64 beat times", {{.at = r(0, 1), .numerator = 100, .denominator = 4}}, r(1, 1), 2, 100, 64,
       R"({"den":4,"num":1})", R"({"den":1,"num":25})"},
      {"a change mid-bar applies at the next bar start",
       {{.at = r(0, 1), .numerator = 4, .denominator = 4}, {.at = r(3, 2), .numerator = 6, .denominator = 8}},
       r(2, 1), 4, 6, 6, R"({"den":8,"num":1})", R"({"den":4,"num":11})"},
      {"the first signature governs before the second, wherever it stands",
       {{.at = r(1, 2), .numerator = 3, .denominator = 4}, {.at = r(3, 1), .numerator = 2, .denominator = 2}},
       r(1, 1), 3, 3, 3, R"({"den":4,"num":1})", R"({"den":2,"num":3})"},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.what);
    music::Program p = music::Program::empty("bars");
    p.signatures = c.signatures;
    p.end = c.end;
    nlohmann::json bars = bars_of(p);
    ASSERT_EQ(bars.size(), c.bars);
    const nlohmann::json& last = bars.back();
    // Bars count from 1, so the last bar's number equals the count.
    EXPECT_EQ(last["number"], c.bars);
    EXPECT_EQ(last["beats"], c.beats);
    EXPECT_EQ(last["beat_sec"].size(), c.beat_times);
    EXPECT_EQ(last["beat"].dump(), c.beat);
    EXPECT_EQ(last["position"].dump(), c.position);
  }
}

TEST(TimelineJson, AVeryLongProgramStopsAt20000Bars) {
  music::Program p = music::Program::empty("long");
  p.signatures = {{.at = r(0, 1), .numerator = 1, .denominator = 64}};
  p.end = r(1000, 1);  // 64,000 bars of a 1/64 metre
  std::string text;
  tonvel_base::JsonWriter w(text, tonvel_base::JsonLayout::Compact);
  // write_bars writes the bars array alone; the list stops at bar 20000, which starts at 19999/64.
  write_bars(w, p);
  EXPECT_TRUE(text.ends_with(R"("number":20000,"position":{"den":64,"num":19999}}])")) << text.substr(text.size() - 200);
  EXPECT_EQ(text.find(R"("number":20001)"), std::string::npos);
}

TEST(TimelineJson, BeatTimesFollowTheTempo) {
  music::Program p = music::Program::empty("beats");
  p.end = r(1, 1);
  nlohmann::json first = bars_of(p).front();
  // 120 bpm in quarters: half a second per beat.
  EXPECT_EQ(first["beat_sec"].dump(), "[0.0,0.5,1.0,1.5]");
  EXPECT_EQ(first["at_sec"], 0.0);
}

TEST(TimelineJson, BarArithmeticThatOverflowsEndsTheListOrRepeatsABeatTime) {
  // Bars of 1/p1 and then 3/p2 whole notes for two large coprime
  // denominators: the second bar's start is representable, its second beat
  // and the third bar's start are not (the denominator would pass 2^63).
  const std::uint32_t p1 = 4294967291u;
  const std::uint32_t p2 = 4294967279u;
  music::Program p = music::Program::empty("overflow");
  p.signatures = {{.at = r(0, 1), .numerator = 1, .denominator = p1},
                  {.at = r(1, p1), .numerator = 3, .denominator = p2}};
  p.end = r(1, 1);
  // The arithmetic overflow ends the list after the second bar, and the beats whose times can't be
  // computed repeat the bar's start time.
  nlohmann::json bars = bars_of(p);
  ASSERT_EQ(bars.size(), 2u);
  const nlohmann::json& second = bars[1];
  EXPECT_EQ(second["beats"], 3);
  // The second bar starts after the first bar's length of 1/p1.
  EXPECT_EQ(second["position"].dump(), R"({"den":4294967291,"num":1})");
  ASSERT_EQ(second["beat_sec"].size(), 3u);
  EXPECT_EQ(second["beat_sec"][1], second["at_sec"]);
  EXPECT_EQ(second["beat_sec"][2], second["at_sec"]);
}

TEST(TimelineJson, KeyNames) {
  // As the expected names show, the third field picks the letter counting from C at 0, and the
  // second the accidental, -1 for b and 1 for #.
  const std::vector<std::pair<music::Key, std::string>> cases{
      {{10, -1, 6, music::Mode::Minor}, "Bb minor"},
      {{6, 1, 3, music::Mode::Minor}, "F# minor"},
      {{2, 0, 1, music::Mode::Dorian}, "D dorian"},
      {{0, 0, 0, music::Mode::PentatonicMajor}, "C major pentatonic"},
      {{9, 0, 5, music::Mode::HarmonicMinor}, "A harmonic minor"},
      {{0, 2, 13, music::Mode::WholeTone}, "B whole tone"},  // letter taken modulo 7; a double sharp is not shown
  };
  music::Program p = music::Program::empty("keys");
  // An empty program has no key and so no name.
  EXPECT_EQ(key_name(p), std::nullopt);
  for (const auto& [key, text] : cases) {
    p.key = key;
    EXPECT_EQ(key_name(p), text);
  }
}

TEST(TimelineJson, PitchRangesAndOutputs) {
  music::Program p = music::Program::empty("ranges");
  music::Track empty;
  empty.output = music::Output::to_bus(3);
  music::Track microtonal;
  microtonal.notes = {note(0, r(0, 1), r(1, 4), 64.5, p), note(1, r(1, 4), r(1, 4), 64.5, p)};
  music::Track nan_only;
  nan_only.notes = {note(0, r(0, 1), r(1, 4), kNaN, p)};
  music::Track mixed;
  mixed.notes = {note(0, r(0, 1), r(1, 4), kNaN, p), note(1, r(0, 1), r(1, 4), 50.0, p),
                 note(2, r(0, 1), r(1, 4), 70.25, p)};
  p.tracks = {empty, microtonal, nan_only, mixed};
  music::Bus first;
  first.id = 3;
  first.name = "first";
  music::Bus second = first;
  second.name = "second";
  p.buses = {first, second};
  nlohmann::json tracks = nlohmann::json::parse(timeline_json(p, source_list_names(kSources)))["tracks"];
  // The empty track and the NaN-only track have no usable pitch and report 60 to 72; NaN pitches
  // are left out, so the mixed track spans 50 to 70.25.
  const std::vector<std::pair<double, double>> ranges{{60.0, 72.0}, {64.5, 64.5}, {60.0, 72.0}, {50.0, 70.25}};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(tracks[i]["lowest_pitch"], ranges[i].first) << i;
    EXPECT_EQ(tracks[i]["highest_pitch"], ranges[i].second) << i;
  }
  // Both buses have id 3; the first one in the list names the output.
  EXPECT_EQ(tracks[0]["output"], "first");  // the first bus with the id
  // A track whose output was never set goes to the master.
  EXPECT_EQ(tracks[1]["output"], "master");
  p.buses.clear();
  // With no bus of that id, the name is "bus" followed by the number.
  EXPECT_EQ(output_name(p, 3), "bus 3");
  EXPECT_EQ(output_name(p, std::nullopt), "master");
}

}  // namespace
}  // namespace tonvel_driver::timeline
