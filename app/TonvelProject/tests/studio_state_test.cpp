#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_ir/overrides/overrides_json.hpp"
#include "tonvel_project/studio_state.hpp"

namespace {

using namespace tonvel_project;
using namespace tonvel_ir::overrides;
namespace engine = tonvel_ir::overrides;

// Studio states that exercise every field of every record.
std::vector<StudioState> sample_states() {
  StudioState full;
  full.overrides.strips = {StripOverride{"piano", -6.5, 0.25, true, false}, StripOverride{"master", 3.0},
                           StripOverride{"bus/verb"}};
  full.overrides.notes = {
      NoteOverride{"piano", 4294967295u, {3, 8}, 60.5, RationalValue{1, 2}, RationalValue{2, 4}, 61.0, 0.8f, false},
      NoteOverride{"bass", 0, {-1, 4}, 36.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true}};
  full.overrides.added = {AddedNote{"piano", {7, 4}, {1, 16}, 72.25, 0.1f}};
  full.loop_start = 1.5;
  full.loop_end = 9.0;
  full.loop_enabled = true;
  full.metronome = true;
  full.track_colors = {{"piano", 3}, {"bass", -1}};
  full.track_heights = {{"piano", 48.5}};
  return {StudioState{}, full};
}

TEST(StudioState, DefaultStateEncodesExactly) {
  auto bytes = encode_studio_state(StudioState{});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, R"({
  "loopEnabled": false,
  "metronome": false,
  "overrides": {
    "added": [],
    "notes": [],
    "strips": []
  },
  "trackColors": {},
  "trackHeights": {}
})");
}

TEST(StudioState, RoundTripsAndKeepsValuesAsGiven) {
  for (const auto& state : sample_states()) {
    auto bytes = encode_studio_state(state);
    ASSERT_TRUE(bytes);
    auto back = decode_studio_state(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->state, state);
    EXPECT_TRUE(back->warnings.empty());
  }
  // 1/2 and 2/4 are different values with one double value.
  EXPECT_NE((RationalValue{1, 2}), (RationalValue{2, 4}));
  EXPECT_EQ((RationalValue{1, 2}).double_value(), (RationalValue{2, 4}).double_value());
  EXPECT_NE(std::hash<RationalValue>{}({1, 2}), std::hash<RationalValue>{}({2, 1}));
}

TEST(StudioState, WritesOnlyTheKeysThatAreSet) {
  Overrides o;
  o.strips = {StripOverride{"a", -3.0}, StripOverride{"b"}};
  o.notes = {NoteOverride{"t", 2, {0, 1}, 60.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true}};
  EXPECT_FALSE(o.strips[0].is_empty());
  EXPECT_TRUE(o.strips[1].is_empty());
  auto bytes = encode_overrides(o);
  ASSERT_TRUE(bytes);
  const auto doc = nlohmann::json::parse(*bytes);
  EXPECT_EQ(bytes->find('\n'), std::string::npos);
  EXPECT_EQ(doc["strips"][0], (nlohmann::json{{"strip", "a"}, {"gain_db", -3.0}}));
  EXPECT_EQ(doc["strips"][1], (nlohmann::json{{"strip", "b"}}));
  EXPECT_EQ(doc["notes"][0], (nlohmann::json{{"track", "t"},
                                             {"index", 2},
                                             {"original_start", {{"num", 0}, {"den", 1}}},
                                             {"original_pitch", 60.0},
                                             {"deleted", true}}));
  EXPECT_EQ(doc["added"], nlohmann::json::array());
  EXPECT_TRUE(Overrides{}.is_empty());
  EXPECT_FALSE(o.is_empty());
  // A velocity is written in its shortest float text.
  o.added = {AddedNote{"t", {0, 1}, {1, 4}, 60.0, 0.8f}};
  EXPECT_NE(encode_overrides(o)->find("\"velocity\":0.8}"), std::string::npos) << *encode_overrides(o);
}

TEST(StudioState, NonFiniteValuesCannotBeEncoded) {
  const double inf = std::numeric_limits<double>::infinity();
  StudioState heights;
  heights.track_heights["piano"] = inf;
  StudioState loop;
  loop.loop_end = std::nan("");
  StudioState velocity;
  velocity.overrides.added = {AddedNote{"t", {0, 1}, {1, 4}, 60.0, std::numeric_limits<float>::quiet_NaN()}};
  StudioState gain;
  gain.overrides.strips = {StripOverride{"t", -inf}};
  for (const auto& s : {heights, loop, velocity, gain}) {
    EXPECT_FALSE(encode_studio_state(s));
    EXPECT_FALSE(encode_overrides(s.overrides) && !s.overrides.is_empty());
  }
}

TEST(StudioState, ReadingRules) {
  struct Case {
    std::string json;
    bool ok;
  };
  const Case cases[] = {
      {"{}", true},
      {R"({"overrides": null, "loopStart": null, "trackColors": null})", true},
      {R"({"overrides": {"strips": null, "notes": [], "added": null}})", true},
      {R"({"unknown": [1, 2], "overrides": {"strips": [{"strip": "a", "extra": 1, "gain_db": null}]}})", true},
      {R"({"trackColors": {"a": 2.0}})", true},
      {R"({"loopEnabled": "yes"})", false},
      {R"({"trackColors": [1]})", false},
      {R"({"trackColors": {"a": 1.5}})", false},
      {R"({"trackHeights": {"a": "tall"}})", false},
      {R"({"overrides": {"strips": [{"gain_db": 1}]}})", false},
      {R"({"overrides": {"notes": [{"track": "t", "index": 0, "original_start": {"num": 0, "den": 1}, "original_pitch": 60}]}})", false},
      {R"({"overrides": {"notes": [{"track": "t", "index": -1, "original_start": {"num": 0, "den": 1}, "original_pitch": 60, "deleted": false}]}})", false},
      {R"({"overrides": {"notes": [{"track": "t", "index": 4294967296, "original_start": {"num": 0, "den": 1}, "original_pitch": 60, "deleted": false}]}})", false},
      {R"({"overrides": {"notes": [{"track": "t", "index": 2.5, "original_start": {"num": 0, "den": 1}, "original_pitch": 60, "deleted": false}]}})", false},
      {R"({"overrides": {"added": [{"track": "t", "start": {"num": 0, "den": 1}, "duration": {"num": 1, "den": 4}, "pitch": 60}]}})", false},
      {R"({"overrides": {"added": [{"track": "t", "start": {"num": 9223372036854775808, "den": 1}, "duration": {"num": 1, "den": 4}, "pitch": 60, "velocity": 1}]}})", false},
      {"[]", false},
      {"not json", false},
      {"{} x", false},
      {std::string("{}\0garbage", 10), false},
  };
  for (const auto& c : cases) {
    auto decoded = decode_studio_state(c.json);
    EXPECT_EQ(decoded.has_value(), c.ok) << c.json;
    if (c.ok && decoded) {
      EXPECT_EQ(decoded->state.overrides.notes.size(), 0u) << c.json;
    }
  }
  EXPECT_EQ(decode_studio_state("{}")->state, StudioState{});
}

// studio.json is read by the studio's own rules, which differ from the
// engine's reader of the overrides document in four points; each case is
// read both ways: as the "overrides" of studio.json and by the engine.
TEST(StudioState, OverridesRulesDifferFromTheEngines) {
  struct Case {
    const char* overrides;
    bool studio_reads;
    bool engine_reads;
  };
  const Case cases[] = {
      // A note must say whether it is deleted.
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 0, "den": 1}, "original_pitch": 60}]})", false, true},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 0, "den": 1}, "original_pitch": 60, "deleted": null}]})", false, true},
      // Records are objects, never arrays of their values.
      {"[[], [], []]", false, true},
      {R"({"strips": [["a", 1]]})", false, true},
      {R"({"notes": [["t", 0, {"num": 0, "den": 1}, 60, null, null, null, null, false]]})", false, true},
      {R"({"added": [["t", {"num": 0, "den": 1}, {"num": 1, "den": 4}, 60, 1]]})", false, true},
      {R"({"added": [{"track": "t", "start": [0, 1], "duration": {"num": 1, "den": 4}, "pitch": 60, "velocity": 1}]})", false, true},
      // A zero denominator is kept (the edit is then left out with a warning).
      {R"({"added": [{"track": "t", "start": {"num": 1, "den": 0}, "duration": {"num": 1, "den": 4}, "pitch": 60, "velocity": 1}]})", true, false},
      // A repeated key is no error: its last value counts, whatever came before.
      {R"({"strips": [], "strips": [{"strip": "a"}]})", true, false},
      {R"({"strips": [{"strip": 5, "strip": "a", "mute": true, "mute": null}]})", true, false},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 0, "num": 1, "den": 4}, "original_pitch": 60, "deleted": false, "deleted": true}]})", true, false},
      // Whole numbers may be written with a fraction or exponent, in range.
      {R"({"notes": [{"track": "t", "index": 2.0, "original_start": {"num": 1e0, "den": 4.0}, "original_pitch": 60, "deleted": false}]})", true, false},
      {R"({"notes": [{"track": "t", "index": 4294967295.0, "original_start": {"num": -9223372036854775808.0, "den": 1}, "original_pitch": 60, "deleted": false}]})", true, false},
      {R"({"notes": [{"track": "t", "index": 4294967296.0, "original_start": {"num": 0, "den": 1}, "original_pitch": 60, "deleted": false}]})", false, false},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 9223372036854775808.0, "den": 1}, "original_pitch": 60, "deleted": false}]})", false, false},
      {R"({"notes": [{"track": "t", "index": 0, "original_start": {"num": 0.5, "den": 1}, "original_pitch": 60, "deleted": false}]})", false, false},
  };
  for (const Case& c : cases) {
    auto studio = decode_studio_state(fmt::format(R"({{"overrides": {}}})", c.overrides));
    EXPECT_EQ(studio.has_value(), c.studio_reads) << c.overrides << (studio ? "" : ": " + studio.error());
    auto engine = engine::read_overrides(c.overrides);
    EXPECT_EQ(engine.has_value(), c.engine_reads) << c.overrides << (engine ? "" : ": " + engine.error());
  }
}

// Where a key is repeated, anywhere in studio.json, the last value is the
// one kept and an earlier one of the wrong type does not matter.
TEST(StudioState, LastOfARepeatedKeyCounts) {
  auto decoded = decode_studio_state(R"({
    "metronome": "yes", "metronome": true, "loopEnd": 2, "loopEnd": 4.5,
    "trackColors": {"a": "red", "b": 1, "a": 3}, "trackHeights": {"a": 10, "a": 20},
    "overrides": {"strips": [{"strip": 5, "strip": "lead", "pan": 0.5, "pan": null}],
                  "notes": [{"track": "t", "index": 7, "index": 2.0, "original_start": {"num": 1, "den": 2, "den": 4},
                             "original_pitch": 60, "deleted": "no", "deleted": true}]},
    "overrides": {"notes": [{"track": "t", "index": 2.0, "original_start": {"num": 1, "den": 2, "den": 4},
                             "original_pitch": 60, "deleted": "no", "deleted": true}]}
  })");
  ASSERT_TRUE(decoded) << decoded.error();
  const StudioState& s = decoded->state;
  EXPECT_TRUE(s.metronome);
  EXPECT_EQ(s.loop_end, 4.5);
  EXPECT_EQ(s.track_colors, (std::map<std::string, std::int64_t>{{"a", 3}, {"b", 1}}));
  EXPECT_EQ(s.track_heights, (std::map<std::string, double>{{"a", 20.0}}));
  // The second "overrides" replaces the first as a whole.
  EXPECT_TRUE(s.overrides.strips.empty());
  ASSERT_EQ(s.overrides.notes.size(), 1u);
  EXPECT_EQ(s.overrides.notes[0].index, 2u);
  EXPECT_EQ(s.overrides.notes[0].original_start, (RationalValue{1, 4}));
  EXPECT_TRUE(s.overrides.notes[0].deleted);
  // A strip whose last name is a string reads, its null pan as not set.
  auto strip = decode_studio_state(R"({"overrides": {"strips": [{"strip": 5, "strip": "lead", "pan": 0.5, "pan": null}]}})");
  ASSERT_TRUE(strip) << strip.error();
  EXPECT_EQ(strip->state.overrides.strips, (std::vector<StripOverride>{StripOverride{"lead"}}));
}

// The engine refuses a whole overrides document for one time it cannot
// reduce (a zero denominator, or -2^63/-1 whose reduced form does not fit);
// the studio leaves that one edit out with a warning and keeps the rest.
TEST(StudioState, ZeroDenominatorEditsAreDroppedWithAWarning) {
  const char* json = R"({"metronome": true, "overrides": {
      "notes": [{"track": "lead", "index": 0, "original_start": {"num": 1, "den": 0}, "original_pitch": 60, "deleted": true},
                {"track": "lead", "index": 1, "original_start": {"num": 1, "den": 4}, "original_pitch": 62, "deleted": true}],
      "added": [{"track": "bass", "start": {"num": 0, "den": 1}, "duration": {"num": 1, "den": 0}, "pitch": 40, "velocity": 0.5},
                {"track": "keys", "start": {"num": -9223372036854775808, "den": -1}, "duration": {"num": 1, "den": 4}, "pitch": 40, "velocity": 0.5}]}})";
  auto decoded = decode_studio_state(json);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->state.metronome);
  ASSERT_EQ(decoded->state.overrides.notes.size(), 1u);
  EXPECT_EQ(decoded->state.overrides.notes[0].index, 1u);
  EXPECT_TRUE(decoded->state.overrides.added.empty());
  EXPECT_EQ(decoded->warnings, (std::vector<std::string>{
                                   "Skipped a studio edit of track lead: a time has a zero denominator.",
                                   "Skipped a studio edit of track bass: a time has a zero denominator.",
                                   "Skipped a studio edit of track keys: a time is out of range."}));
  // What the engine would have said about the file as it was.
  auto raw = nlohmann::json::parse(json)["overrides"].dump();
  EXPECT_FALSE(engine::read_overrides(raw));
}

// The overrides with every time in its reduced form, as the engine reads them.
Overrides reduced(Overrides o) {
  for (auto& n : o.notes) {
    n.original_start = *n.original_start.reduced();
    if (n.start) n.start = *n.start->reduced();
    if (n.duration) n.duration = *n.duration->reduced();
  }
  for (auto& a : o.added) {
    a.start = *a.start.reduced();
    a.duration = *a.duration.reduced();
  }
  return o;
}

// Every document the studio writes is read by the engine's own reader, both
// alone (sent with a compile) and as the "overrides" member of studio.json
// (read by the command-line tool), with the same values.
TEST(StudioState, EngineReaderAcceptsEverythingWritten) {
  for (const auto& state : sample_states()) {
    auto alone = encode_overrides(state.overrides);
    auto studio = encode_studio_state(state);
    ASSERT_TRUE(alone && studio);
    for (const std::string& doc : {*alone, nlohmann::json::parse(*studio)["overrides"].dump()}) {
      auto read = engine::read_overrides(doc);
      ASSERT_TRUE(read) << read.error() << "\n" << doc;
      EXPECT_EQ(*read, reduced(state.overrides)) << doc;
    }
  }
}

// A studio.json as a person or an older build may leave it: a time written
// 2/4 and one with a negative denominator, null and unknown keys, numbers
// whose spellings differ between JSON writers, a track name with "/" and
// non-ASCII text.
constexpr const char* kStoredStudio = R"({
  "comment": "kept out on the next save",
  "loopStart": 0.0001, "loopEnd": 1e16, "loopEnabled": true, "metronome": null,
  "trackColors": {"bass": 2, "bus/verb": -1}, "trackHeights": {"bass": 48.25, "lead": 1e-7},
  "overrides": {
    "extra": [1, 2],
    "strips": [{"strip": "bus/verb", "gain_db": -0.000123, "pan": null, "mute": true, "unknown": {}},
               {"strip": "master", "gain_db": 1234567890123456.7}],
    "notes": [{"track": "léad", "index": 4294967295, "original_start": {"num": 2, "den": 4, "x": 1},
               "original_pitch": 60.5, "start": {"num": 1, "den": -2}, "duration": null,
               "pitch": 61.25, "velocity": 0.8, "deleted": false},
              {"track": "bass", "index": 0, "original_start": {"num": 0, "den": 1}, "original_pitch": 36,
               "deleted": true}],
    "added": [{"track": "bass", "start": {"num": 6, "den": 8}, "duration": {"num": 1, "den": 16},
               "pitch": 40, "velocity": 0.1}],
    "notes_seen": null
  }
})";

// What the studio wrote for kStoredStudio before its overrides were read
// and written by the engine's records: every byte must stay.
constexpr const char* kStoredStudioWritten = R"({
  "loopEnabled": true,
  "loopEnd": 1e+16,
  "loopStart": 0.0001,
  "metronome": false,
  "overrides": {
    "added": [
      {
        "duration": {
          "den": 16,
          "num": 1
        },
        "pitch": 40.0,
        "start": {
          "den": 8,
          "num": 6
        },
        "track": "bass",
        "velocity": 0.1
      }
    ],
    "notes": [
      {
        "deleted": false,
        "index": 4294967295,
        "original_pitch": 60.5,
        "original_start": {
          "den": 4,
          "num": 2
        },
        "pitch": 61.25,
        "start": {
          "den": -2,
          "num": 1
        },
        "track": "léad",
        "velocity": 0.8
      },
      {
        "deleted": true,
        "index": 0,
        "original_pitch": 36.0,
        "original_start": {
          "den": 1,
          "num": 0
        },
        "track": "bass"
      }
    ],
    "strips": [
      {
        "gain_db": -0.000123,
        "mute": true,
        "strip": "bus/verb"
      },
      {
        "gain_db": 1.2345678901234567e+15,
        "strip": "master"
      }
    ]
  },
  "trackColors": {
    "bass": 2,
    "bus/verb": -1
  },
  "trackHeights": {
    "bass": 48.25,
    "lead": 1e-07
  }
})";
constexpr const char* kStoredOverridesSent = R"({"added":[{"duration":{"den":16,"num":1},"pitch":40.0,"start":{"den":8,"num":6},"track":"bass","velocity":0.1}],"notes":[{"deleted":false,"index":4294967295,"original_pitch":60.5,"original_start":{"den":4,"num":2},"pitch":61.25,"start":{"den":-2,"num":1},"track":"léad","velocity":0.8},{"deleted":true,"index":0,"original_pitch":36.0,"original_start":{"den":1,"num":0},"track":"bass"}],"strips":[{"gain_db":-0.000123,"mute":true,"strip":"bus/verb"},{"gain_db":1.2345678901234567e+15,"strip":"master"}]})";

// Read and written back, a stored file keeps its fractions (2/4, 1/-2) and
// its number spellings; unknown keys and null fields are left out, as they
// always were.
TEST(StudioState, StoredFileIsWrittenBackAsBefore) {
  auto decoded = decode_studio_state(kStoredStudio);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(decoded->warnings.empty());
  const auto& notes = decoded->state.overrides.notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].original_start, (RationalValue{2, 4}));
  EXPECT_EQ(notes[0].start, (RationalValue{1, -2}));
  EXPECT_FALSE(notes[0].duration);
  EXPECT_EQ(decoded->state.overrides.strips[0], StripOverride("bus/verb", -0.000123, std::nullopt, true));
  EXPECT_FALSE(decoded->state.metronome);
  EXPECT_EQ(encode_studio_state(decoded->state), std::string(kStoredStudioWritten));
  EXPECT_EQ(encode_overrides(decoded->state.overrides), std::string(kStoredOverridesSent));
  // Written back and read again, nothing moves.
  auto again = decode_studio_state(*encode_studio_state(decoded->state));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->state, decoded->state);
}

}  // namespace
