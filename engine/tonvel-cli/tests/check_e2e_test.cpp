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
TEST_F(Check, InterruptStopsIt) {
  write("busy.tonvel",
        "composition \"Busy\" {\n    for i in 0..2000 {\n        for j in 0..2000 {\n"
        "            let y = i * j + 1\n        }\n    }\n}\n");
  RunOptions options;
  options.interrupt_after_ms = 1500;
  Ran ran = run({"check", "busy.tonvel"}, options);
  EXPECT_EQ(ran.code, 130) << ran.err;
  EXPECT_EQ(ran.err, "tonvel: interrupted\n");
  EXPECT_EQ(ran.out, "");
}

}  // namespace
}  // namespace tonvel_cli::testing
