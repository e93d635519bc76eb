/*
 * Tests that the bridge's records survive being written with json_text and read back through
 * ffi::decode with the matching reader, and that equality and std::hash agree on the results. The
 * tests also check that the written text has an exact shape. round_trip wraps a record's text with
 * answer_of before decoding, so it takes the same path as a library answer. The records come from
 * the timeline fixture, from sources compiled in a CompilerSession, and from values built in
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

#include "answers.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

// Read is the reader function, passed as a template argument so one helper serves every record.
// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros need a void function.
// On failure the helper returns a default T, so the caller's comparison fails too rather than
// dereferencing an empty result.
template <auto Read, typename T>
T round_trip(const T& value) {
  auto back = ffi::decode<Read>(answer_of(json_text(value)));
  EXPECT_TRUE(back) << back.error().description();
  return back ? *back : T{};
}

template <typename T>
std::size_t hash_of(const T& value) {
  return std::hash<T>{}(value);
}

TEST(RecordJSON, TimelineWrittenReadsBackEqual) {
  auto timeline = ffi::decode<read_timeline>(answer_of(testing::fixture_text("timeline.json")));
  ASSERT_TRUE(timeline) << timeline.error().description();
  // The fixture holds NaN gains (null in the document), which equal
  // nothing; make them finite to compare whole values.
  timeline->tracks[1].gain_db = -3;
  timeline->buses[0].gain_db = -6;
  const Timeline back = round_trip<read_timeline>(*timeline);
  EXPECT_EQ(back, *timeline);
  EXPECT_EQ(hash_of(back), hash_of(*timeline));

  Timeline moved = back;
  // Moving one note of the first track must change both equality and hash, so nested members feed
  // both. The test relies on 7/8 differing from that note's start in the fixture.
  moved.tracks[0].notes[1].start = Ratio{7, 8};
  EXPECT_NE(moved, back);
  EXPECT_NE(hash_of(moved), hash_of(back));
  // Optional members are left out when absent.
  EXPECT_EQ(json_text(back.master).find("peak_limit_db"), std::string::npos);
  // A Ratio is written as its numerator and denominator, the sign carried by num.
  EXPECT_EQ(json_text(Ratio{-3, 4}), R"({"num":-3,"den":4})");
}

TEST(RecordJSON, CompileResultOfTheLibraryWrittenReadsBackEqual) {
  CompilerSession session;
  const char* sources[] = {
      "composition \"c\" {\n    instrument a: SynthLead {\n        play C4 duration 1/4\n    }\n}\n",
      "composition \"e\" {\n    tempo 1200bpm\n}\n",
  };
  // Each source is compiled in the same session, and whatever diagnostics come back, the result
  // must round-trip and hash alike.
  for (const char* source : sources) {
    auto compiled = session.compile("main.tonvel", source).get();
    ASSERT_TRUE(compiled) << compiled.error().description();
    const CompileResult back = round_trip<read_compile_result>(*compiled);
    EXPECT_EQ(back, *compiled);
    EXPECT_EQ(hash_of(back), hash_of(*compiled));
  }

  // The fourth member is nullopt and is left out of the expected text, while the fix is written as
  // a nested object. The severity is written in lower case.
  TonvelDiagnostic d{"E0001", DiagnosticSeverity::Warning, "m", std::nullopt, DiagnosticFix{"t", 1, 2, "r"},
                     "main.tonvel", 1, 2, 1, 2, 1, 3};
  EXPECT_EQ(json_text(d),
            R"({"code":"E0001","severity":"warning","message":"m","fix":{"title":"t","start":1,"end":2,)"
            R"("replacement":"r"},"file":"main.tonvel","start":1,"end":2,"line":1,"column":2,"end_line":1,)"
            R"("end_column":3})");
  EXPECT_EQ(round_trip<read_diagnostic>(d), d);
  // The two equal diagnostics collapse to one entry, which needs hash and == to agree.
  std::unordered_set<TonvelDiagnostic> set{d, d};
  EXPECT_EQ(set.size(), 1U);
}

TEST(RecordJSON, QueryAndRenderRecords) {
  DocumentSymbol tree{"song", "composition", std::nullopt, 0, 90, {{"lead", "track", "SynthLead", 20, 80, {}}}};
  EXPECT_EQ(round_trip<read_document_symbol>(tree), tree);
  DocumentSymbol deeper = tree;
  deeper.children[0].end = 81;
  // Changing only a child's end changes the tree's hash, so children are hashed with their parent.
  EXPECT_NE(hash_of(deeper), hash_of(tree));

  CompletionItem item{"play", "keyword", std::nullopt, "Plays a note.", "play ", 3, 5};
  EXPECT_EQ(round_trip<read_completion_item>(item), item);
  EXPECT_EQ(json_text(item),
            R"({"label":"play","kind":"keyword","doc":"Plays a note.","insert":"play ","replace_start":3,)"
            R"("replace_end":5})");

  RenderedFile file{"/a.wav", 10, 48000, 2, -0.0, -1.5, -14};
  RenderedFile zero = file;
  zero.peak_db = 0.0;
  // peak_db of -0.0 and 0.0 compare equal and must hash alike, or equal records would land in
  // different buckets.
  EXPECT_EQ(hash_of(file), hash_of(zero));
  RenderResult result{true, {file}, 1.5, 20, false, std::nullopt};
  EXPECT_EQ(round_trip<read_render_result>(result), result);
  RenderOptions options("/x.wav");
  RenderOptions other = options;
  other.stems = true;
  // The stems flag takes part in the options' hash.
  EXPECT_NE(hash_of(options), hash_of(other));
}

// A record hashed member by member: equal members hash alike (both zeros
// too), and every member counts, in its place.
TEST(RecordJSON, HashMembersFoldsEachMemberInItsPlace) {
  const std::string a = "a";
  const std::string b = "b";
  EXPECT_EQ(hash_members(a, 1.5, true), hash_members(a, 1.5, true));
  EXPECT_EQ(hash_members(a, 0.0), hash_members(a, -0.0));
  EXPECT_NE(hash_members(a, b), hash_members(b, a));
  EXPECT_NE(hash_members(a, 1.5, true), hash_members(a, 1.5, false));
  // An absent optional and one holding an empty string must hash differently.
  EXPECT_NE(hash_members(a, std::optional<std::string>{}), hash_members(a, std::optional<std::string>{""}));
}

}  // namespace
}  // namespace tonvel_bridge
