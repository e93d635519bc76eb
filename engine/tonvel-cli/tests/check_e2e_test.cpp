// check as a process: the ok line, the report with its excerpt, warnings,
// modules without a composition, the JSON report, and an interrupt.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

class Check : public TempFolder {};

TEST_F(Check, CleanFilePrintsTheOkLine) {
  write("song.tonvel", kSong);
  Ran ran = run({"check", "song.tonvel"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, "song.tonvel: ok \xE2\x80\x94 \"Song\", 1 track, 2 notes, 1.000 s\n");
}

TEST_F(Check, ErrorsPrintTheReportWithItsExcerpt) {
  write("broken.tonvel", kBroken);
  Ran ran = run({"check", "broken.tonvel"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_TRUE(ran.err.starts_with("broken.tonvel:4:14: error[")) << ran.err;
  EXPECT_NE(ran.err.find("\n4 |         play nowhere duration 1/4\n  |              ^^^^^^^\n"), std::string::npos)
      << ran.err;
  EXPECT_TRUE(ran.err.ends_with("broken.tonvel: 1 error(s), 0 warning(s)\n")) << ran.err;
}

TEST_F(Check, WarningsOnlyStillPass) {
  write("quiet.tonvel", kSilent);
  Ran ran = run({"check", "quiet.tonvel"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_TRUE(ran.err.starts_with("quiet.tonvel:1:")) << ran.err;
  EXPECT_NE(ran.err.find(": warning["), std::string::npos) << ran.err;
  EXPECT_TRUE(ran.err.ends_with("quiet.tonvel: 0 error(s), 1 warning(s)\n")) << ran.err;
  EXPECT_EQ(ran.out, "quiet.tonvel: ok \xE2\x80\x94 \"Quiet\", 0 tracks, 0 notes, 0.000 s\n");
}

TEST_F(Check, ModuleWithoutComposition) {
  write("lib.tonvel", kModule);
  Ran ran = run({"check", "lib.tonvel"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, "lib.tonvel: ok \xE2\x80\x94 module without a composition\n");

  Ran json_run = run({"check", "lib.tonvel", "--json"});
  EXPECT_EQ(json_run.code, 0);
  EXPECT_FALSE(json::parse(json_run.out).contains("summary"));
}

TEST_F(Check, CompositionChoosesAmongSeveral) {
  write("two.tonvel",
        "composition \"A\" {\n    instrument a: synth { play C4 }\n}\n"
        "composition \"B\" {\n    instrument b: synth {\n        play C4\n        play D4\n    }\n}\n");
  Ran b = run({"check", "two.tonvel", "--composition", "B"});
  EXPECT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.out, "two.tonvel: ok \xE2\x80\x94 \"B\", 1 track, 2 notes, 1.000 s\n");
  Ran none = run({"check", "two.tonvel", "--composition", "C"});
  EXPECT_EQ(none.code, 1);
  EXPECT_TRUE(none.err.starts_with("two.tonvel:1:1: error[")) << none.err;
}

TEST_F(Check, JsonReportOfACleanFile) {
  write("song.tonvel", kSong);
  Ran ran = run({"check", "--json", "song.tonvel"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out,
            "{\n"
            "  \"diagnostics\": [],\n"
            "  \"errors\": 0,\n"
            "  \"file\": \"song.tonvel\",\n"
            "  \"ok\": true,\n"
            "  \"summary\": {\n"
            "    \"buses\": 0,\n"
            "    \"duration_sec\": 1.0,\n"
            "    \"max_polyphony\": 1,\n"
            "    \"notes\": 2,\n"
            "    \"sample_rate\": 48000,\n"
            "    \"seed\": 0,\n"
            "    \"title\": \"Song\",\n"
            "    \"tracks\": 1\n"
            "  },\n"
            "  \"warnings\": 0\n"
            "}\n");
}

TEST_F(Check, JsonReportOfErrorsHasNoSummary) {
  write("broken.tonvel", kBroken);
  Ran ran = run({"check", "broken.tonvel", "--json"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err, "");
  json report = json::parse(ran.out);
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["errors"], 1);
  EXPECT_FALSE(report.contains("summary"));
  ASSERT_EQ(report["diagnostics"].size(), 1u);
  const json& d = report["diagnostics"][0];
  EXPECT_EQ(d["file"], "broken.tonvel");
  EXPECT_EQ(d["line"], 4);
  EXPECT_EQ(d["column"], 14);
  EXPECT_EQ(d["severity"], "error");
  std::vector<std::string> keys;
  for (const auto& [key, value] : d.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"code", "column", "end", "end_column", "end_line", "file", "fix", "line",
                                            "message", "severity", "start", "suggestion"}));
}

// Written as it is made, the JSON report keeps the layout of the whole
// document: it reads back to a document that prints as the same text.
TEST_F(Check, JsonReportOfManyDiagnosticsHasTheDocumentsLayout) {
  write("typos.tonvel", "const a = nowher\nconst b = $ + 1\ncomposition \"c\" {\n    tempo 90bpm\n}\n");
  write("quiet.tonvel", kSilent);
  for (const char* file : {"typos.tonvel", "quiet.tonvel"}) {
    Ran ran = run({"check", file, "--json"});
    const json report = json::parse(ran.out);
    EXPECT_FALSE(report["diagnostics"].empty()) << file;
    EXPECT_EQ(ran.out, report.dump(2) + "\n") << file;
  }
}

// One long line of stray characters: every diagnostic shows a window of the
// line around its column, with the carets under the character, so the
// report grows with the number of diagnostics and not with the line's
// length times that number.
TEST_F(Check, LongLineOfErrorsShowsAWindowOfIt) {
  std::string line;
  for (int i = 0; i < 2000; ++i) line += "$   ";
  write("dollars.tonvel", line + "\n");
  Ran ran = run({"check", "dollars.tonvel"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_TRUE(ran.err.ends_with("dollars.tonvel: 2000 error(s), 0 warning(s)\n")) << ran.err.substr(0, 400);
  EXPECT_LT(ran.err.size(), 2000u * 400u);
  // The 1000th `$` stands at column 3997.
  const std::string window = "..." + line.substr(3996 - 60, 160) + "...";
  EXPECT_NE(ran.err.find("dollars.tonvel:1:3997: error[L0001]: "), std::string::npos);
  EXPECT_NE(ran.err.find("\n1 | " + window + "\n  | " + std::string(63, ' ') + "^\n"), std::string::npos)
      << ran.err.substr(0, 800);
}

// Name resolution keeps at most 200 diagnostics as evaluation does: then
// Q6008 at the one that did not fit, and the analysis stops.
TEST_F(Check, UnknownNamesStopAtTheDiagnosticLimit) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += "const v" + std::to_string(i) + " = missing" + std::to_string(i) + "\n";
  write("unknown.tonvel", source);
  Ran ran = run({"check", "unknown.tonvel"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_TRUE(ran.err.ends_with("unknown.tonvel: 201 error(s), 0 warning(s)\n")) << ran.err.substr(0, 400);
  EXPECT_NE(ran.err.find("unknown.tonvel:201:14: error[Q6008]: more than 200 diagnostics; analysis stopped\n"),
            std::string::npos);
  EXPECT_EQ(ran.err.find("missing200'"), std::string::npos);
}

// Text from the source reaches the terminal with its control characters
// escaped: in the ok line (the title) and in an excerpt, where the carets
// still stand under what they mark.
TEST_F(Check, ControlCharactersOfTheSourceAreShownEscaped) {
  write("title.tonvel", "composition \"\\u{1b}]0;owned\\u{7}\" {\n}\n");
  Ran titled = run({"check", "title.tonvel"});
  EXPECT_EQ(titled.out, "title.tonvel: ok \xE2\x80\x94 \"\\u{1b}]0;owned\\u{7}\", 0 tracks, 0 notes, 0.000 s\n");
  write("excerpt.tonvel", "const t = /* \x1b[2J */ nowhere\n");
  Ran shown = run({"check", "excerpt.tonvel"});
  EXPECT_NE(shown.err.find("\n1 | const t = /* \\u{1b}[2J */ nowhere\n  | " + std::string(26, ' ') + "^^^^^^^\n"),
            std::string::npos)
      << shown.err;
  for (const std::string& text : {titled.out, titled.err, shown.out, shown.err}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  }
}

TEST_F(Check, PipedIntoHeadEndsQuietly) {
  std::string song = "composition \"Long\" {\n    instrument lead: synth {\n";
  for (int i = 0; i < 3000; ++i) song += "        play C4 duration 1/16\n";
  song += "    }\n}\n";
  write("long.tonvel", song);
  // The program document is far larger than a pipe holds, so the writes
  // after the reader has gone fail with EPIPE.
  RunOptions head;
  head.stdout_limit = 10;
  Ran ran = run({"build", "long.tonvel"}, head);
  EXPECT_EQ(ran.out.size(), 10u);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.code, 0);
}

// Ctrl-C during a long compile (some eight million evaluation steps) ends
// check as it ends render: exit 130, the interrupt's message and no report.
// The signal goes as soon as the handler is in place: an optimised build
// compiles the piece in a few hundred milliseconds, so a later signal could
// find the check already done.
TEST_F(Check, InterruptStopsIt) {
  write("busy.tonvel",
        "composition \"Busy\" {\n    for i in 0..2000 {\n        for j in 0..2000 {\n"
        "            let y = i * j + 1\n        }\n    }\n}\n");
  RunOptions options;
  options.interrupt_after_ms = 0;
  Ran ran = run({"check", "busy.tonvel"}, options);
  EXPECT_EQ(ran.code, 130) << ran.err;
  EXPECT_EQ(ran.err, "tonvel: interrupted\n");
  EXPECT_EQ(ran.out, "");
}

}  // namespace
}  // namespace tonvel_cli::testing
