/*
 * Exercises studio overrides: reading them from JSON in object or positional-array form with exact
 * error texts, applying them to a Program, and writing them back. fixture() builds a small Program
 * whose lead track holds six quarter notes, and note() makes NoteEvents whose id packs the track
 * into the high 32 bits and the index into the low bits. apply() edits strips and notes in place
 * and reports each override it cannot apply as an OverrideConflict naming the list and the
 * position in it; it also re-sorts notes and recomputes stats. read_stored_overrides keeps times
 * as written so that overrides_json reproduces a document, while read_overrides reduces them.
 */
#include "tonvel_ir/overrides/overrides_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tonvel_ir::overrides {
namespace {

using music::NoteEvent;
using music::Program;
using time::Rational;

// Folds the read result into "ok" or its error text, so a table of cases compares one string.
std::string read_error(std::string_view json) {
  auto r = read_overrides(json);
  return r ? "ok" : r.error();
}

TEST(OverridesRead, ErrorTexts) {
  // In array form, fields go by position: the top level holds at most three lists (strips, notes,
  // added), a strip has up to five fields and a note up to nine, and an added note needs all five.
  // Missing trailing fields read as absent unless they are required; unknown object keys such as
  // comment are ignored; missing fields are reported in the order track, index, original_start,
  // original_pitch.
  struct Case {
    const char* json;
    const char* want;
  } cases[] = {
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"strips": [], "notes": [], "added": [], "comment": "x"})", "ok"},
      {"5", "invalid type: integer `5`, expected struct Overrides"},
      {R"("x")", R"(invalid type: string "x", expected struct Overrides)"},
      {"[[], [], [], []]", "invalid length 4, expected fewer elements in array"},
      {R"({"strips": {}})", "invalid type: map, expected a sequence"},
      {R"({"strips": [], "strips": []})", "duplicate field `strips`"},
      {R"({"strips": [{}]})", "missing field `strip`"},
      {R"({"strips": [{"strip": "a", "mute": 1}]})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"strips": [{"strip": "a", "gain_db": "loud"}]})",
       R"(invalid type: string "loud", expected f64)"},
      {R"({"strips": [{"strip": "a", "pan": null, "pan": 1}]})", "duplicate field `pan`"},
      {R"({"strips": [true]})", "invalid type: boolean `true`, expected struct StripOverride"},
      {R"({"strips": [[]]})", "invalid length 0, expected struct StripOverride with 5 elements"},
      {R"({"strips": [["a", 1, 0, true, false, 9]]})",
       "invalid length 6, expected fewer elements in array"},
      {R"({"notes": [{}]})", "missing field `track`"},
      {R"({"notes": [{"track": "t"}]})", "missing field `index`"},
      {R"({"notes": [{"track": "t", "index": 0}]})", "missing field `original_start`"},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": [0, 1]}]})",
       "missing field `original_pitch`"},
      {R"({"notes": [{"original_pitch": 60, "original_start": [0, 1], "index": 0}]})",
       "missing field `track`"},
      {R"({"notes": [{"track": "t", "index": -1, "original_start": [0, 1], "original_pitch": 60}]})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"notes": [{"track": "t", "index": 4294967296, "original_start": [0, 1], "original_pitch": 60}]})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"notes": [{"track": "t", "index": 1.5, "original_start": [0, 1], "original_pitch": 60}]})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": [1, 0], "original_pitch": 60}]})",
       "rational with a zero denominator or out of range"},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": [1], "original_pitch": 60}]})",
       "invalid length 1, expected struct Raw with 2 elements"},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 1, "num": 1}, "original_pitch": 60}]})",
       "duplicate field `num`"},
      {R"({"notes": [["t", 0]]})", "invalid length 2, expected struct NoteOverride with 9 elements"},
      {R"({"notes": [["t", 0, [0, 1], 60, null, null, null, null, false, 1]]})",
       "invalid length 10, expected fewer elements in array"},
      {R"({"added": [{"track": "t", "start": [0, 1], "duration": [1, 4], "pitch": 60}]})",
       "missing field `velocity`"},
      {R"({"added": [{"track": "t", "start": [0, 1], "pitch": 60, "velocity": 1}]})",
       "missing field `duration`"},
      {R"({"added": [["t", [0, 1], [1, 4], 60]]})",
       "invalid length 4, expected struct AddedNote with 5 elements"},
      {R"({"added": [5]})", "invalid type: integer `5`, expected struct AddedNote"},
      // A type error is found in document order, before a field found missing
      // at the end of the record.
      {R"({"notes": [{"track": 3}]})", "invalid type: integer `3`, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.json), c.want) << c.json;
  // Truncated JSON must fail, but its exact message is not pinned down.
  EXPECT_NE(read_error("{"), "ok");
}

TEST(OverridesRead, FormsAndDefaults) {
  // Both forms are mixed in one document: a strip as an object and as a three-element array, a
  // rational as num and den fields and as a two-element array.
  auto o = read_overrides(R"({
    "strips": [{"strip": "lead", "gain_db": null, "mute": true}, ["bass", -3, 0.5]],
    "notes": [{"track": "t", "index": 3, "original_start": {"num": 1, "den": 4},
               "original_pitch": 60, "velocity": 0.8},
              ["t", 4, [2, 4], 61.5, [1, 1], null, 64, 1, true]],
    "added": [["t", [0, 1], [1, 4], 60, 1]]
  })");
  ASSERT_TRUE(o) << o.error();
  ASSERT_EQ(o->strips.size(), 2u);
  // An explicit null gain reads as absent, the same as the pan that was left out.
  EXPECT_EQ(o->strips[0], (StripOverride{"lead", std::nullopt, std::nullopt, true, std::nullopt}));
  EXPECT_EQ(o->strips[1], (StripOverride{"bass", -3.0, 0.5, std::nullopt, std::nullopt}));
  ASSERT_EQ(o->notes.size(), 2u);
  EXPECT_EQ(o->notes[0].original_start, (Rational{1, 4}));
  // deleted defaults to false when it is omitted.
  EXPECT_FALSE(o->notes[0].deleted);
  EXPECT_EQ(o->notes[0].velocity, 0.8f);
  EXPECT_EQ(o->notes[1].original_start, (Rational{1, 2}));
  // The positional start [1, 1] reads as 1/1; the original start [2, 4] above was reduced to 1/2.
  EXPECT_EQ(o->notes[1].start, (Rational{1, 1}));
  EXPECT_FALSE(o->notes[1].duration);
  EXPECT_EQ(o->notes[1].pitch, 64.0);
  EXPECT_TRUE(o->notes[1].deleted);
  ASSERT_EQ(o->added.size(), 1u);
  EXPECT_EQ(o->added[0], (AddedNote{"t", {0, 1}, {1, 4}, 60.0, 1.0f}));
}

// A null list or flag reads as if it were left out, in both record forms;
// null is still refused where a value is required.
TEST(OverridesRead, NullFieldsReadAsAbsent) {
  // The object and array forms, each with all three lists null, both equal an empty Overrides.
  for (const char* json : {R"({"strips": null, "notes": null, "added": null})", "[null, null, null]"}) {
    auto o = read_overrides(json);
    ASSERT_TRUE(o) << json << ": " << o.error();
    EXPECT_EQ(*o, Overrides{}) << json;
  }
  auto o = read_overrides(R"({"notes": [
    {"track": "t", "index": 0, "original_start": [0, 1], "original_pitch": 60, "deleted": null},
    ["t", 1, [0, 1], 60, null, null, null, null, null]]})");
  ASSERT_TRUE(o) << o.error();
  ASSERT_EQ(o->notes.size(), 2u);
  EXPECT_FALSE(o->notes[0].deleted);
  EXPECT_FALSE(o->notes[1].deleted);
  // A null track is a type error, not an absent field.
  EXPECT_EQ(read_error(R"({"notes": [{"track": null, "index": 0, "original_start": [0, 1], "original_pitch": 60}]})"),
            "invalid type: null, expected a string");
  EXPECT_EQ(read_error(R"({"added": [["t", [0, 1], [1, 4], 60, null]]})"),
            "invalid type: null, expected f32");
}

// start_sec is twice the start value and end_sec comes half a second later, which fits the
// quarter-note duration at that rate: start 3/4 gives 1.5 to 2.0. With track 0, every id equals
// its index.
NoteEvent note(std::uint32_t track, std::uint32_t index, Rational start, double pitch) {
  NoteEvent n;
  n.id = (static_cast<std::uint64_t>(track) << 32) | index;
  n.start = start;
  n.notated_start = start;
  n.duration = Rational{1, 4};
  n.notated_duration = Rational{1, 4};
  n.pitch = pitch;
  n.start_sec = start.to_double() * 2;
  n.end_sec = n.start_sec + 0.5;
  return n;
}

// Tracks "lead" (notes 0..5 on quarters, pitches 60..65) and "bass" (id 1,
// empty), bus "verb" and a bus named like the track "lead".
Program fixture() {
  // The second bus has id 1 and shares the lead track's name, so strip tests can show which one a
  // name reaches; stats are refreshed last so a fresh fixture compares equal to a program after
  // apply.
  Program p = Program::empty("x");
  music::Track lead;
  lead.id = 0;
  lead.name = "lead";
  lead.span = {0, 10, 20};
  for (std::uint32_t i = 0; i < 6; ++i) lead.notes.push_back(note(0, i, {i, 4}, 60.0 + i));
  music::Track bass;
  bass.id = 1;
  bass.name = "bass";
  p.tracks = {lead, bass};
  music::Bus verb;
  verb.name = "verb";
  music::Bus shadow;
  shadow.id = 1;
  shadow.name = "lead";
  p.buses = {verb, shadow};
  p.refresh_stats();
  return p;
}

TEST(OverridesApply, EmptyOverridesOnlyRefreshStats) {
  Program p = fixture();
  // Stats are cleared and then compared against a fresh fixture, which shows that apply recomputes
  // them even when there is nothing to apply.
  p.stats = {};
  Program expected = fixture();
  EXPECT_TRUE(Overrides{}.apply(p).empty());
  EXPECT_EQ(p, expected);
}

TEST(OverridesApply, Strips) {
  Program p = fixture();
  Overrides o;
  // Out-of-range values are clamped (master gain 30 to 24, lead gain -200 to -120, lead pan -3 to
  // -1), unset fields leave the strip alone, the non-finite gain and pan on bass are ignored, and
  // the unknown name becomes a conflict at position 3.
  o.strips = {{"master", 30.0, 0.5, true, true},
              {"lead", -200.0, -3.0, std::nullopt, true},
              {"verb", -6.0, std::nullopt, true, true},
              {"nowhere", 1.0, {}, {}, {}},
              {"bass", std::nan(""), INFINITY, false, std::nullopt}};
  auto conflicts = o.apply(p);
  EXPECT_EQ(p.master.gain_db, 24.0);
  EXPECT_EQ(p.tracks[0].gain_db, -120.0);
  EXPECT_EQ(p.tracks[0].pan, -1.0);
  EXPECT_TRUE(p.tracks[0].solo);
  EXPECT_FALSE(p.tracks[0].mute);
  // The bus named like the track is untouched; the other takes gain and mute.
  EXPECT_EQ(p.buses[1].gain_db, 0.0);
  EXPECT_EQ(p.buses[0].gain_db, -6.0);
  EXPECT_TRUE(p.buses[0].mute);
  EXPECT_EQ(p.tracks[1].gain_db, 0.0);
  EXPECT_EQ(p.tracks[1].pan, 0.0);
  EXPECT_EQ(conflicts, (std::vector<OverrideConflict>{
                           {"strip", 3, "no track or bus named 'nowhere' in the code any more"}}));

  Program q = fixture();
  Overrides pan_only;
  // A pan on master leaves the program equal to a fresh fixture and reports nothing.
  pan_only.strips = {{"master", std::nullopt, 0.5, std::nullopt, std::nullopt}};
  EXPECT_TRUE(pan_only.apply(q).empty());
  EXPECT_EQ(q, fixture());
}

TEST(OverridesApply, NoteConflicts) {
  Program p = fixture();
  Overrides o;
  // base matches lead note #2 exactly (start 2/4, pitch 62) and sets its pitch to 70; each edit
  // below spoils one part of that match.
  NoteOverride base{"lead", 2, {2, 4}, 62.0, std::nullopt, std::nullopt, 70.0, std::nullopt, false};
  auto edit = [&](auto change) {
    NoteOverride e = base;
    change(e);
    return e;
  };
  // A pitch that is 5e-10 off still matches, while 62.1 does not; conflicts carry the position in
  // o.notes.
  o.notes = {edit([](NoteOverride& e) { e.track = "gone"; }),
             edit([](NoteOverride& e) { e.index = 9; }),
             edit([](NoteOverride& e) { e.original_start = {1, 4}; }),
             edit([](NoteOverride& e) { e.original_pitch = 62.1; }),
             edit([](NoteOverride& e) { e.original_pitch = 62.0000000005; })};
  // Added notes are refused for an unknown track, a zero length, a negative start or a NaN pitch,
  // each at its own position in the added list.
  o.added = {AddedNote{"gone", {0, 1}, {1, 4}, 60, 1},
             AddedNote{"lead", {0, 1}, {0, 1}, 60, 1},
             AddedNote{"lead", {-1, 4}, {1, 4}, 60, 1},
             AddedNote{"lead", {0, 1}, {1, 4}, std::nan(""), 1}};
  auto conflicts = o.apply(p);
  const std::string invalid = "the added note has an invalid position, length, pitch or velocity";
  EXPECT_EQ(conflicts, (std::vector<OverrideConflict>{
                           {"note", 0, "no track named 'gone' in the code any more"},
                           {"note", 1, "track 'lead' has no note #9 any more"},
                           {"note", 2, "note #2 of 'lead' was changed in the code after this edit"},
                           {"note", 3, "note #2 of 'lead' was changed in the code after this edit"},
                           {"added", 0, "no track named 'gone' in the code any more"},
                           {"added", 1, invalid},
                           {"added", 2, invalid},
                           {"added", 3, invalid}}));
  // The tolerant match applied the pitch.
  EXPECT_EQ(p.tracks[0].notes[2].pitch, 70.0);
  // conflicts_json writes index, kind and reason for each conflict.
  EXPECT_EQ(conflicts_json({conflicts[1]}),
            R"([{"index":1,"kind":"note","reason":"track 'lead' has no note #9 any more"}])");
}

TEST(OverridesApply, NoteEditsRecomputeSecondsAndReorder) {
  Program p = fixture();
  Overrides o;
  // Move note 4 to the very start; clamp pitch and velocity of note 1; a
  // negative start and a zero duration are ignored but seconds recomputed.
  o.notes = {{"lead", 4, {4, 4}, 64.0, Rational{0, 1}, Rational{1, 2}, std::nullopt, std::nullopt, false},
             {"lead", 1, {1, 4}, 61.0, std::nullopt, std::nullopt, 200.0, -0.5f, false},
             {"lead", 3, {3, 4}, 63.0, Rational{-1, 4}, Rational{0, 1}, std::nullopt, std::nullopt, false}};
  // A stale start_sec on note 3 shows that seconds are recomputed from the start even when the
  // edit to it is ignored.
  p.tracks[0].notes[3].start_sec = 99.0;
  auto conflicts = o.apply(p);
  EXPECT_TRUE(conflicts.empty());
  const auto& notes = p.tracks[0].notes;
  ASSERT_EQ(notes.size(), 6u);
  // Start 0: note 0 (pitch 60) before moved note 4 (pitch 64).
  EXPECT_EQ(notes[0].id, 0u);
  EXPECT_EQ(notes[1].id, 4u);
  EXPECT_EQ(notes[1].notated_start, (Rational{0, 1}));
  EXPECT_EQ(notes[1].notated_duration, (Rational{1, 2}));
  // Note 4 now spans 0 to 1/2, so end_sec is 1/2 × 2 = 1.0; it overlaps note 0 and then note 1,
  // which is why max polyphony is 2.
  EXPECT_EQ(notes[1].end_sec, 1.0);
  EXPECT_EQ(notes[2].id, 1u);
  // Pitch 200 is clamped to 127 and velocity -0.5 to 0.
  EXPECT_EQ(notes[2].pitch, 127.0);
  EXPECT_EQ(notes[2].velocity, 0.0f);
  EXPECT_EQ(notes[4].id, 3u);
  EXPECT_EQ(notes[4].start, (Rational{3, 4}));
  EXPECT_EQ(notes[4].start_sec, 1.5);
  EXPECT_EQ(notes[4].duration, (Rational{1, 4}));
  EXPECT_EQ(p.stats.max_polyphony, 2u);
}

TEST(OverridesApply, DeletionsAndAddedNotes) {
  Program p = fixture();
  Overrides o;
  NoteOverride del2{"lead", 2, {2, 4}, 62.0, {}, {}, {}, {}, true};
  NoteOverride del5{"lead", 5, {5, 4}, 65.0, {}, {}, {}, {}, true};
  // Deleting note 2 twice raises no conflict.
  o.notes = {del5, del2, del2};
  // The bass note's pitch -3 is clamped to 0 and its velocity 2 to 1.
  o.added = {AddedNote{"bass", {1, 8}, {1, 8}, -3.0, 2.0f}, AddedNote{"lead", {1, 4}, {1, 4}, 61.0, 0.5f}};
  // Bass gets id 2 and a span, which shows the added note takes its id and span from the track,
  // not from the track's position.
  p.tracks[1].id = 2;
  p.tracks[1].span = {0, 5, 9};
  EXPECT_TRUE(o.apply(p).empty());

  std::vector<std::uint64_t> lead_ids;
  for (const auto& n : p.tracks[0].notes) lead_ids.push_back(n.id);
  // The added lead note ties note 1 on start and pitch; ids break the tie.
  EXPECT_EQ(lead_ids, (std::vector<std::uint64_t>{0, 1, 0x80000001u, 3, 4}));

  ASSERT_EQ(p.tracks[1].notes.size(), 1u);
  const NoteEvent& added = p.tracks[1].notes[0];
  // Added ids are the track id shifted left 32, plus 1 << 31, plus the position in the added list:
  // bass is track 2 and item 0, and the lead note is track 0 and item 1, which gives 0x80000001.
  EXPECT_EQ(added.id, (2ull << 32) + (1ull << 31));
  EXPECT_EQ(added.pitch, 0.0);
  EXPECT_EQ(added.velocity, 1.0f);
  // Start 1/8 gives 0.25 s, and the 1/8 length ends at 0.5 s.
  EXPECT_EQ(added.start_sec, 0.25);
  EXPECT_EQ(added.end_sec, 0.5);
  EXPECT_EQ(added.span, (diag::Span{0, 5, 9}));
  // Four remaining lead notes, the added lead note and the bass note make 6.
  EXPECT_EQ(p.stats.notes, 6u);
}

TEST(OverridesApply, NotesSortByPitchInTotalOrder) {
  Program p = fixture();
  auto& notes = p.tracks[0].notes;
  // All four notes start at 0, so only pitch, then id, can order them.
  notes = {note(0, 0, {0, 1}, std::nan("")), note(0, 1, {0, 1}, 0.0), note(0, 2, {0, 1}, -0.0),
           note(0, 3, {0, 1}, -std::nan(""))};
  Overrides o;
  o.notes = {{"lead", 9, {0, 1}, 0, {}, {}, {}, {}, false}};  // unapplied, still sorts
  EXPECT_EQ(o.apply(p).size(), 1u);
  std::vector<std::uint64_t> ids;
  for (const auto& n : notes) ids.push_back(n.id);
  // Ascending order comes out as -NaN, -0.0, 0.0, NaN, so signed zeros and NaNs get a total order
  // instead of comparing equal or unordered.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 2, 1, 0}));
}

TEST(OverridesApply, ReorderingKeepsEveryNote) {
  Program p = fixture();
  auto& notes = p.tracks[0].notes;
  notes.clear();
  // A fixed 64-bit linear congruential sequence seeded with 12345 gives repeatable starts among 64
  // eighths and pitches 60 to 64, so many notes tie on start and pitch.
  std::uint64_t state = 12345;
  for (std::uint32_t i = 0; i < 5000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    notes.push_back(note(0, i, {static_cast<std::int64_t>((state >> 40) % 64), 8},
                         60.0 + static_cast<double>((state >> 20) % 5)));
  }
  Overrides o;
  // An override for a note that does not exist still makes apply re-sort the track.
  o.notes = {{"lead", 99999, {0, 1}, 0, {}, {}, {}, {}, false}};
  o.apply(p);
  ASSERT_EQ(notes.size(), 5000u);
  std::vector<bool> seen(5000, false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    seen[notes[i].id] = true;
    if (i == 0) continue;
    const NoteEvent& a = notes[i - 1];
    const NoteEvent& b = notes[i];
    // Each pair of neighbours must follow start, then pitch, then id.
    bool ordered = a.start < b.start ||
                   (a.start == b.start && (a.pitch < b.pitch || (a.pitch == b.pitch && a.id < b.id)));
    ASSERT_TRUE(ordered) << i;
  }
  // Ids run from 0 to 4999, so seeing 5000 distinct ids means no note was lost or duplicated.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5000);
}

// The studio keeps the times it stored as written (2/4 stays 2/4, 1/0 is
// held for it to drop); the engine's reading reduces them and refuses 1/0.
// Whatever is read as written is written back to the same document.
TEST(OverridesJson, TimesAsWrittenAndReduced) {
  // The input includes a denominator of -2, a zero denominator and the largest u32 index, all kept
  // as written.
  const std::string written =
      R"({"strips":[{"strip":"bus/verb","pan":-0.5},{"strip":"master"}],)"
      R"("notes":[{"track":"t","index":4294967295,"original_start":{"num":2,"den":4},"original_pitch":60.5,)"
      R"("start":{"num":1,"den":-2},"velocity":0.8,"deleted":false},)"
      R"({"track":"t","index":0,"original_start":{"num":1,"den":0},"original_pitch":60.0,"deleted":true}],)"
      R"("added":[{"track":"t","start":{"num":6,"den":8},"duration":{"num":1,"den":16},"pitch":40.0,"velocity":0.1}]})";
  auto doc = tonvel_base::JsonDocument::parse(written);
  ASSERT_TRUE(doc);
  // read_stored_overrides reads from a parsed document tree and keeps each rational's numerator
  // and denominator unchanged.
  auto as_written = read_stored_overrides(doc->root());
  ASSERT_TRUE(as_written) << as_written.error();
  EXPECT_EQ(as_written->notes[0].original_start, (RationalValue{2, 4}));
  EXPECT_EQ(as_written->notes[0].start, (RationalValue{1, -2}));
  EXPECT_EQ(as_written->notes[1].original_start, (RationalValue{1, 0}));
  // Writing the stored form gives back the input text exactly.
  EXPECT_EQ(overrides_json(*as_written), written);

  // The engine reader refuses the same text because of the 1/0.
  EXPECT_EQ(read_error(written), "rational with a zero denominator or out of range");
  // Once the note with 1/0 (the last one) is dropped, the rewritten text passes read_overrides,
  // which reduces 2/4 to 1/2, moves the sign of 1/-2 onto the numerator and reduces 6/8 to 3/4.
  as_written->notes.pop_back();
  auto reduced = read_overrides(*overrides_json(*as_written));
  ASSERT_TRUE(reduced) << reduced.error();
  EXPECT_EQ(reduced->notes[0].original_start, (RationalValue{1, 2}));
  EXPECT_EQ(reduced->notes[0].start, (RationalValue{-1, 2}));
  EXPECT_EQ(reduced->added[0].start, (RationalValue{3, 4}));
}

// JSON holds no infinity or NaN, and null would read back as "not set": a
// document with such a number is not written; the message names the field.
TEST(OverridesJson, NonFiniteNumbersAreNotWritten) {
  const double nan = std::nan("");
  const float inf = INFINITY;
  struct Case {
    Overrides o;
    const char* key;
  };
  // -HUGE_VAL and -INFINITY count as non-finite just like NaN; StripOverride can be built from its
  // leading fields alone.
  const Case cases[] = {
      {{{StripOverride("a", nan)}, {}, {}}, "gain_db"},
      {{{StripOverride("a", 0.0, -HUGE_VAL)}, {}, {}}, "pan"},
      {{{}, {NoteOverride{"t", 0, {0, 1}, nan, {}, {}, {}, {}, false}}, {}}, "original_pitch"},
      {{{}, {NoteOverride{"t", 0, {0, 1}, 60, {}, {}, nan, {}, false}}, {}}, "pitch"},
      {{{}, {NoteOverride{"t", 0, {0, 1}, 60, {}, {}, {}, inf, false}}, {}}, "velocity"},
      {{{}, {}, {AddedNote{"t", {0, 1}, {1, 4}, 60, -inf}}}, "velocity"},
  };
  for (const Case& c : cases) {
    auto json = overrides_json(c.o);
    // overrides_json returns an error instead of text, and the error quotes the key of the
    // offending field.
    ASSERT_FALSE(json) << *json;
    EXPECT_EQ(json.error(), fmt::format("\"{}\" is not a finite number", c.key));
  }
}

// Applying compares times by value, and a time without a reduced form
// neither matches nor places a note.
TEST(OverridesApply, TimesCountByValue) {
  Program p = fixture();
  Overrides o;
  // Note 1's recorded start 2/8 equals its real 1/4 by value; its new start 4/2 applies as 2/1,
  // but the 1/0 duration is skipped, so the duration stays 1/4 and the note sorts last. Note 2's
  // recorded start 1/0 never matches, so that note is not deleted and raises a conflict.
  o.notes = {{"lead", 1, {2, 8}, 61.0, RationalValue{4, 2}, RationalValue{1, 0}, {}, {}, false},
             {"lead", 2, {1, 0}, 62.0, {}, {}, {}, {}, true}};
  // A 1/0 length makes the added note invalid.
  o.added = {AddedNote{"lead", {1, 4}, {1, 0}, 60, 1}};
  auto conflicts = o.apply(p);
  EXPECT_EQ(conflicts, (std::vector<OverrideConflict>{
                           {"note", 1, "note #2 of 'lead' was changed in the code after this edit"},
                           {"added", 0, "the added note has an invalid position, length, pitch or velocity"}}));
  const auto& notes = p.tracks[0].notes;
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes.back().id, 1u);
  EXPECT_EQ(notes.back().notated_start, (Rational{2, 1}));
  EXPECT_EQ(notes.back().duration, (Rational{1, 4}));
}

// The reader's error text is appended after a fixed explanation that the overrides were ignored.
TEST(Overrides, UnreadableMessage) {
  EXPECT_EQ(unreadable_overrides_message("missing field `strip`"),
            "the studio overrides could not be read and were ignored: missing field `strip`");
}

}  // namespace
}  // namespace tonvel_ir::overrides
