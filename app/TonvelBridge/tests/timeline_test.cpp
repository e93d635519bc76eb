/*
 * Tests read_timeline against the library's timeline document in the fixture file. It checks that
 * every kind of member decodes with the right values, and that each malformed spot is refused with
 * a Decoding error naming the fault. Nulls in optional and number members must be accepted.
 * Equality must compare fields, not the order of members in the text. Breakages are applied by
 * testing::broken to a fresh fixture() each time. finite_fixture replaces the two NaN gains so
 * that whole timelines can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "answers.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/timeline.hpp"

namespace tonvel_bridge {
namespace {

using testing::Breakage;
using testing::removed;

// A timeline as the library writes it: tempo ramps, a metre change, notes
// from two files and one added in the studio, clips, automation, a bus whose
// gain is not finite (written as null), a limiter that is off.
nlohmann::ordered_json fixture() { return nlohmann::ordered_json::parse(testing::fixture_text("timeline.json")); }

// Decodes text as if it were the library's answer.
std::expected<Timeline, TonvelError> timeline_from_text(const std::string& text) {
  return ffi::decode<read_timeline>(testing::answer_of(text));
}

TEST(TimelineRecords, ReadsTheLibrarysDocument) {
  auto t = timeline_from_text(fixture().dump());
  ASSERT_TRUE(t) << t.error().description();
  EXPECT_EQ(t->title, "Ramp \"and\" metre");
  EXPECT_EQ(t->key, "Bb minor");
  // The seed is the largest u64, 2^64 - 1, and must be read exactly, not through a double.
  EXPECT_EQ(t->seed, 18446744073709551615ULL);
  ASSERT_EQ(t->bars.size(), 5U);
  // Bar positions are exact fractions of a whole note, here 11/4.
  EXPECT_EQ(t->bars[3].position, (Ratio{11, 4}));
  EXPECT_EQ(t->bars[2].beats, 3);
  EXPECT_EQ(t->bars[2].beat_sec.size(), 3U);
  EXPECT_TRUE(t->tempo[0].ramp);
  EXPECT_EQ(t->tempo[2].beat_unit, 0.375);
  const TimelineNote& added = t->tracks[0].notes[2];
  EXPECT_TRUE(added.added);
  // The added note's id is 2^31, one past the largest 32-bit signed value, so ids need a wider
  // type.
  EXPECT_EQ(added.id(), 2147483648);
  EXPECT_EQ(added.start, (Ratio{5, 2}));
  EXPECT_EQ(t->tracks[0].notes[1].span_file, "src/lib/riffs.tonvel");
  EXPECT_EQ(t->tracks[0].effects[0].preset, "bright");
  EXPECT_EQ(t->tracks[0].effects[0].params.at("gain"), 3.0);
  EXPECT_EQ(t->tracks[0].automation[1].target, "effect 0: cutoff");
  EXPECT_TRUE(t->tracks[0].automation[0].points[0].step);
  EXPECT_EQ(t->tracks[1].clips[0].length_sec, 4.0);
  // The second clip has no length, so the optional stays empty.
  EXPECT_FALSE(t->tracks[1].clips[1].length_sec);
  EXPECT_EQ(t->tracks[1].lowest_pitch, 60.0);
  EXPECT_EQ(t->tracks[1].highest_pitch, 72.0);
  // The track's gain, null in the document, reads as NaN.
  EXPECT_TRUE(std::isnan(t->tracks[1].gain_db));
  // A non-finite gain written as null reads as NaN instead of refusing the
  // whole timeline.
  EXPECT_TRUE(std::isnan(t->buses[0].gain_db));
  EXPECT_FALSE(t->buses[0].effects[0].preset);
  EXPECT_TRUE(t->buses[0].effects[0].params.empty());
  // The limiter that is off appears as an absent peak_limit_db.
  EXPECT_FALSE(t->master.peak_limit_db);
  EXPECT_EQ(t->master.sample_rate, 44100);
}

TEST(TimelineRecords, MalformedTimelinesAreRefused) {
  using J = nlohmann::ordered_json;
  // Each case breaks one spot of the fixture and gives the text the refusal must contain.
  const Breakage cases[] = {
      {"title missing", "/title", removed(), "missing field `title`"},
      {"seed negative", "/seed", -1, "invalid value: integer `-1`, expected u64"},
      {"seed too large", "/seed", nlohmann::ordered_json::parse("18446744073709551616"), "expected u64"},
      {"seed fractional", "/seed", 1.5, "expected u64"},
      {"master missing", "/master", removed(), "missing field `master`"},
      {"master sample rate fractional", "/master/sample_rate", 44100.5, "expected i64"},
      {"tempo ramp a number", "/tempo/0/ramp", 1, "expected a boolean"},
      {"signature numerator a text", "/signatures/0/numerator", "4", "expected i64"},
      {"bar position without den", "/bars/1/position", J::parse(R"({"num":1})"), "missing field `den`"},
      {"bar beat fractional", "/bars/0/beat", J::parse(R"({"num":1.5,"den":4})"), "expected i64"},
      {"bar beat_sec an object", "/bars/0/beat_sec", nlohmann::ordered_json::object(), "expected a sequence"},
      {"beat_sec holds a text", "/bars/0/beat_sec/1", "0.5", "expected f64"},
      {"marker without name", "/markers/0/name", removed(), "missing field `name`"},
      {"track mute missing", "/tracks/0/mute", removed(), "missing field `mute`"},
      {"track solo a text", "/tracks/0/solo", "no", "expected a boolean"},
      {"track id fractional", "/tracks/0/id", 0.5, "expected i64"},
      {"note velocity a text", "/tracks/0/notes/0/velocity", "loud", "expected f64"},
      {"note start a number", "/tracks/0/notes/0/start", 0, "expected struct Ratio"},
      {"note index missing", "/tracks/0/notes/0/index", removed(), "missing field `index`"},
      {"clip asset null", "/tracks/1/clips/0/asset", nullptr, "expected a string"},
      {"effect params hold a text", "/tracks/0/effects/0/params/gain", "3", "expected f64"},
      {"effect params a list", "/tracks/0/effects/0/params", nlohmann::ordered_json::array(), "expected a map"},
      {"effect bypass missing", "/tracks/0/effects/0/bypass", removed(), "missing field `bypass`"},
      {"automation point step null", "/tracks/0/automation/0/points/0/step", nullptr, "expected a boolean"},
      {"bus output missing", "/buses/1/output", removed(), "missing field `output`"},
      {"key a number", "/key", 3, "expected a string"},
      {"timeline a text", "", "timeline", "expected struct Timeline"},
  };
  for (const Breakage& b : cases) {
    // An empty pointer means the whole document is replaced by the value alone; for example, the
    // text "timeline" is refused as not a Timeline.
    const std::string text =
        std::string(b.pointer).empty() ? nlohmann::ordered_json(b.value).dump() : testing::broken(fixture(), b);
    auto t = timeline_from_text(text);
    ASSERT_FALSE(t) << b.what;
    EXPECT_EQ(t.error().kind(), TonvelError::Kind::Decoding) << b.what;
    EXPECT_NE(t.error().description().find(b.complaint), std::string::npos)
        << b.what << ": " << t.error().description();
  }
  // A repeated member is refused, wherever it is.
  std::string repeated = fixture().dump();
  // Inserting after the opening brace puts a second title ahead of the fixture's own.
  repeated.insert(1, R"("title":"again",)");
  EXPECT_FALSE(timeline_from_text(repeated));
}

TEST(TimelineRecords, NullsInOptionalAndNumberFields) {
  // The complaint is empty because each of these edits must still decode.
  const Breakage cases[] = {
      {"key null", "/key", nullptr, ""},
      {"key missing", "/key", removed(), ""},
      {"note velocity null", "/tracks/0/notes/0/velocity", nullptr, ""},
      {"param null", "/tracks/0/effects/0/params/gain", nullptr, ""},
      {"clip length missing", "/tracks/1/clips/0/length_sec", removed(), ""},
      {"limiter missing", "/master/peak_limit_db", removed(), ""},
  };
  for (const Breakage& b : cases) {
    auto t = timeline_from_text(testing::broken(fixture(), b));
    ASSERT_TRUE(t) << b.what << ": " << t.error().description();
  }
  // Three of the cases are decoded again to check their values: a null key is absent, and a null
  // velocity or param reads as NaN.
  auto t = timeline_from_text(testing::broken(fixture(), cases[0]));
  EXPECT_FALSE(t->key);
  t = timeline_from_text(testing::broken(fixture(), cases[2]));
  EXPECT_TRUE(std::isnan(t->tracks[0].notes[0].velocity));
  t = timeline_from_text(testing::broken(fixture(), cases[3]));
  EXPECT_TRUE(std::isnan(t->tracks[0].effects[0].params.at("gain")));
}

// The fixture without its NaN gains, which would make every comparison false.
nlohmann::ordered_json finite_fixture() {
  auto doc = fixture();
  // Only these two gains are NaN in the fixture; setting both to zero lets equality hold.
  doc["buses"][0]["gain_db"] = 0.0;
  doc["tracks"][1]["gain_db"] = 0.0;
  return doc;
}

TEST(TimelineRecords, EqualityIsFieldByFieldWithParamsInAnyOrder) {
  auto doc = finite_fixture();
  // ordered_json keeps insertion order, so a and b come from texts whose params differ only in
  // order.
  doc["tracks"][0]["effects"][0]["params"] = {{"gain", 3.0}, {"freq", 800.0}};
  auto a = timeline_from_text(doc.dump());
  doc["tracks"][0]["effects"][0]["params"] = {{"freq", 800.0}, {"gain", 3.0}};
  auto b = timeline_from_text(doc.dump());
  // Changing one note's velocity must make the timelines unequal.
  doc["tracks"][0]["notes"][0]["velocity"] = 0.5;
  auto c = timeline_from_text(doc.dump());
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);

  // Member order and unknown members do not matter.
  auto reordered = nlohmann::ordered_json::object();
  auto original = finite_fixture();
  // Walking backwards copies the top-level members in reverse order.
  for (auto it = original.rbegin(); it != original.rend(); ++it) reordered[it.key()] = it.value();
  reordered["comment"] = "ignored";
  // The expected values are compared whole, so both must decode and be equal.
  EXPECT_EQ(timeline_from_text(reordered.dump()), timeline_from_text(original.dump()));
}

}  // namespace
}  // namespace tonvel_bridge
