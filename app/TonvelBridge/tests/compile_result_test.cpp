/*
 * Checks how ffi::decode, with read_compile_result and read_engine_load_result, turns library
 * answers into records or errors. The fixture tests compile real Tonvel sources in a fresh
 * compiler session and read the answers. Other tests feed hand-written documents through
 * answer_of. The last test takes a real failed-compile answer as a JSON base, breaks one member at
 * a time with testing::broken, and expects a decoding error quoting the reader's complaint. It
 * then checks a few edits the reader accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "answers.hpp"
#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {
namespace {

using testing::answer_of;
using testing::Breakage;
using testing::removed;

// Two instrument tracks, one sending to a reverb bus, about a second long.
const std::string kTwoTracks =
    "composition \"t\" {\n"
    "    tempo 120bpm\n"
    "    bus room {\n        effects { reverb }\n    }\n"
    "    instrument lead: SynthLead {\n        send room -9dB\n"
    "        play C4 duration 1/4\n        play E4 duration 1/4\n    }\n"
    "    instrument bass: FingerBass {\n        play C2 duration 1/2\n    }\n"
    "}\n";

// A tempo out of range (an error) in a composition without tracks (a warning).
const std::string kTooFastPiece = "composition \"e\" {\n    tempo 1200bpm\n}\n";

// Each test gets its own compiler session, made in SetUp and freed in TearDown, so a compile
// cached by one test cannot answer another.
class CompileAnswers : public ::testing::Test {
 protected:
  void SetUp() override { session_ = tonvel_compiler_new(); }
  void TearDown() override { tonvel_compiler_free(session_); }

  Answer compile(const std::string& source) {
    // Every source is compiled as main.tonvel with an empty options document, which is why the
    // diagnostics below name that file.
    return Answer(tonvel_compiler_compile(session_, "main.tonvel", source.c_str(), "{}"));
  }

  TonvelCompiler* session_ = nullptr;
};

TEST_F(CompileAnswers, ASuccessfulCompileReadsWithItsTimeline) {
  auto r = ffi::decode<read_compile_result>(compile(kTwoTracks));
  ASSERT_TRUE(r) << r.error().description();
  EXPECT_TRUE(r->ok);
  EXPECT_TRUE(r->errors().empty());
  EXPECT_EQ(r->stats.tracks, 2);
  // Three events: the two plays of lead and the one of bass.
  EXPECT_EQ(r->stats.events, 3);
  EXPECT_GT(r->stats.nodes, 0);
  // The bound is loose on purpose; the piece is only expected to last about a second.
  EXPECT_GT(r->stats.duration_sec, 0.9);
  ASSERT_TRUE(r->timeline);
  const Timeline& t = *r->timeline;
  EXPECT_EQ(t.title, "t");
  ASSERT_EQ(t.tracks.size(), 2U);
  EXPECT_EQ(t.tracks[0].name, "lead");
  ASSERT_EQ(t.tracks[0].notes.size(), 2U);
  // Lead's second note starts where the first quarter ends, so its start is 1/4, in the same units
  // as the durations.
  EXPECT_EQ(t.tracks[0].notes[1].start, (Ratio{1, 4}));
  EXPECT_EQ(t.tracks[0].notes[1].duration, (Ratio{1, 4}));
  // E4 comes back as 64.0, in line with MIDI note numbering, where C4 is 60.
  EXPECT_EQ(t.tracks[0].notes[1].pitch, 64.0);
  EXPECT_EQ(t.tracks[1].notes[0].duration, (Ratio{1, 2}));
  ASSERT_EQ(t.buses.size(), 1U);
  EXPECT_EQ(t.buses[0].name, "room");
  ASSERT_EQ(t.buses[0].effects.size(), 1U);
  EXPECT_EQ(t.buses[0].effects[0].kind, "reverb");
  ASSERT_FALSE(t.bars.empty());
  EXPECT_EQ(t.bars[0].position, Ratio::zero());
  EXPECT_EQ(t.tempo.at(0).bpm, 120.0);

  // A second compile of the same text answers from the cache with the same
  // timeline.
  auto again = ffi::decode<read_compile_result>(compile(kTwoTracks));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->stats.cache_hit);
  // The decoded timelines are compared as values, so the cached answer must carry an equal
  // timeline, not just a success flag.
  EXPECT_EQ(again->timeline, r->timeline);
}

TEST_F(CompileAnswers, AFailedCompileHasDiagnosticsAndNoTimeline) {
  auto r = ffi::decode<read_compile_result>(compile(kTooFastPiece));
  ASSERT_TRUE(r) << r.error().description();
  EXPECT_FALSE(r->ok);
  EXPECT_FALSE(r->timeline);
  ASSERT_EQ(r->errors().size(), 1U);
  EXPECT_EQ(r->errors()[0].file, "main.tonvel");
  // The expected id is built from the record's own offsets and code, so the test does not depend
  // on where the library places the tempo error.
  EXPECT_EQ(r->errors()[0].id(), "main.tonvel:" + std::to_string(r->errors()[0].start) + ":" +
                                     std::to_string(r->errors()[0].end) + ":" + r->errors()[0].code);
  EXPECT_EQ(r->warnings().size(), 1U);
  // A failed compile still carries stats, with zero events and zero seconds, because the reader
  // requires stats (see the breakage cases below).
  EXPECT_EQ(r->stats.events, 0);
  EXPECT_EQ(r->stats.duration_sec, 0.0);
}

TEST(CompileRecords, DerivedListsKeepDocumentOrder) {
  auto diagnostic = [](const char* code, const char* severity) {
    return fmt::format(R"({{"code":"{}","severity":"{}","message":"m","file":"main.tonvel","start":12,)"
                       R"("end":15,"line":1,"column":13,"end_line":1,"end_column":16}})",
                       code, severity);
  };
  // The stats object has every member the reader requires, and timeline is left out, which reads
  // as absent.
  const std::string doc =
      R"({"ok":false,"conflicts":[],"stats":{"total_us":5,"lex_us":1,"parse_us":1,"sema_us":1,"graph_us":0,)"
      R"("cache_hit":false,"events":0,"tracks":0,"max_polyphony":0,"nodes":0,"estimated_memory_bytes":0,)"
      R"("duration_sec":0},"diagnostics":[)" +
      diagnostic("E0001", "error") + "," + diagnostic("W0001", "warning") + "," + diagnostic("E0002", "error") +
      "," + diagnostic("H0001", "hint") + "]}";
  auto r = ffi::decode<read_compile_result>(answer_of(doc));
  ASSERT_TRUE(r) << r.error().description();
  // Two of the four diagnostics are errors, E0001 then E0002, in document order even with a
  // warning between them; the hint is in neither list.
  ASSERT_EQ(r->errors().size(), 2U);
  EXPECT_EQ(r->errors()[0].code, "E0001");
  EXPECT_EQ(r->errors()[1].code, "E0002");
  ASSERT_EQ(r->warnings().size(), 1U);
  // With start 12 and end 15, id() gives file, start, end and code joined by colons.
  EXPECT_EQ(r->errors()[0].id(), "main.tonvel:12:15:E0001");
  // suggestion and fix are absent from the document, so both read as empty.
  EXPECT_FALSE(r->errors()[0].suggestion);
  EXPECT_FALSE(r->errors()[0].fix);
  EXPECT_FALSE(r->timeline);
}

TEST(CompileRecords, SeveritiesSortErrorsFirst) {
  std::vector<DiagnosticSeverity> s{DiagnosticSeverity::Hint, DiagnosticSeverity::Error, DiagnosticSeverity::Info,
                                    DiagnosticSeverity::Warning};
  // Sorting follows the enum order: error, warning, info, hint.
  std::sort(s.begin(), s.end());
  std::vector<std::string_view> texts;
  for (DiagnosticSeverity x : s) texts.push_back(severity_text(x));
  EXPECT_EQ(texts, (std::vector<std::string_view>{"error", "warning", "info", "hint"}));
  // Severity text is matched exactly, so a capitalised name is refused; the breakage cases rely on
  // this.
  EXPECT_EQ(severity_from_text("Error"), std::nullopt);
}

TEST(CompileRecords, LoadAnswers) {
  auto ok = ffi::decode<read_engine_load_result>(answer_of(
      R"({"ok":true,"prepare_us":812.5,"voices":64,"nodes":9,"latency_frames":0,"estimated_bytes":1048576})"));
  ASSERT_TRUE(ok);
  // The error member is nullopt because the document has no error key.
  EXPECT_EQ(*ok, (EngineLoadResult{true, std::nullopt, 812.5, 64, 9, 0}));
  // ok given as a string makes the whole answer a decoding error, not a result with ok false.
  auto broken = ffi::decode<read_engine_load_result>(answer_of(R"({"ok":"yes"})"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), TonvelError::Kind::Decoding);
}

// Each breakage of a real compile answer, and what the reader says.
TEST_F(CompileAnswers, MalformedCompileResultsAreRefused) {
  const auto base = nlohmann::ordered_json::parse(answer_text(compile(kTooFastPiece)));
  // At least two diagnostics are needed, because the cases below edit /diagnostics/0 and
  // /diagnostics/1.
  ASSERT_EQ(base["diagnostics"].size(), 2U);
  using J = nlohmann::ordered_json;
  // Each pointer names one member; removed() deletes it, and any other value replaces it.
  const Breakage cases[] = {
      {"ok missing", "/ok", removed(), "missing field `ok`"},
      {"ok a number", "/ok", 1, "invalid type: integer `1`, expected a boolean"},
      {"diagnostics null", "/diagnostics", nullptr, "expected a sequence"},
      {"stats missing", "/stats", removed(), "missing field `stats`"},
      {"conflicts an object", "/conflicts", nlohmann::ordered_json::object(), "expected a sequence"},
      {"severity capitalised", "/diagnostics/0/severity", "Error", "invalid value: string \"Error\""},
      {"severity unknown", "/diagnostics/1/severity", "fatal", "invalid value: string \"fatal\""},
      {"code missing", "/diagnostics/0/code", removed(), "missing field `code`"},
      {"start a text", "/diagnostics/0/start", "12", "expected i64"},
      {"line fractional", "/diagnostics/0/line", 1.5, "expected i64"},
      {"end_column null", "/diagnostics/0/end_column", nullptr, "expected i64"},
      {"fix without title", "/diagnostics/0/fix", J::parse(R"({"start":0,"end":1,"replacement":""})"),
       "missing field `title`"},
      {"suggestion a number", "/diagnostics/0/suggestion", 2, "expected a string"},
      {"cache_hit a number", "/stats/cache_hit", 0, "expected a boolean"},
      {"events fractional", "/stats/events", 0.5, "expected i64"},
      {"total_us a text", "/stats/total_us", "5", "expected f64"},
      {"conflict without reason", "/conflicts", J::parse(R"([{"kind":"strip","index":0}])"), "missing field `reason`"},
      {"timeline a list", "/timeline", nlohmann::ordered_json::array(), "invalid length 0"},
  };
  // The complaint need only appear inside the description, because a decoding error puts its fixed
  // prefix before the reader's text.
  for (const Breakage& b : cases) {
    auto r = ffi::decode<read_compile_result>(answer_of(testing::broken(base, b)));
    ASSERT_FALSE(r) << b.what;
    EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << b.what;
    EXPECT_NE(r.error().description().find(b.complaint), std::string::npos)
        << b.what << ": " << r.error().description();
  }
  // A null number field reads as NaN; a missing timeline key and a null
  // timeline both read as absent.
  const Breakage accepted[] = {
      {"total_us null", "/stats/total_us", nullptr, ""},
      {"timeline missing", "/timeline", removed(), ""},
      {"unknown member", "/extra", 1, ""},
  };
  // The base comes from a failed compile and has no timeline, so each accepted edit must still
  // read with the timeline absent.
  for (const Breakage& b : accepted) {
    auto r = ffi::decode<read_compile_result>(answer_of(testing::broken(base, b)));
    ASSERT_TRUE(r) << b.what << ": " << r.error().description();
    EXPECT_FALSE(r->timeline);
  }
}

}  // namespace
}  // namespace tonvel_bridge
