// inspect as a process: the text table (keys, ramps, audio tracks, long
// names), the JSON document, and its refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

// Shared by the text and JSON tests: two tempo marks with the second given a ramp at 3/2, a key, a
// track name longer than its table column, a track holding only a rest, and an audio track with an
// empty body.
constexpr std::string_view kPiece =
    "composition \"Piece\" {\n"
    "    tempo 120bpm\n"
    "    tempo 90bpm ramp 3/2\n"
    "    key D minor\n"
    "    instrument a_rather_long_track_name: synth {\n"
    "        effects { reverb, eq }\n"
    "        play C4 duration 1/4\n"
    "        play G4 duration 1/4\n"
    "    }\n"
    "    instrument quiet: synth {\n"
    "        rest 1/4\n"
    "    }\n"
    "    audio drums { }\n"
    "}\n";

class Inspect : public TempFolder {};

// The piece is written into the test's temporary folder and the program is started as a separate
// process, so the exit code and both streams are the program's real ones.
TEST_F(Inspect, TextTable) {
  write("piece.tonvel", kPiece);
  Ran ran = run({"inspect", "piece.tonvel"});
  // Streaming `ran.err` into the assertion message shows the program's diagnostics whenever the
  // exit code is not 0.
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  // A name longer than its column pushes the rest to the right; an audio
  // track shows "-" and "audio".
  EXPECT_EQ(ran.out,
            "\"Piece\" \xE2\x80\x94 1.056 s, 48000 Hz, seed 0\n"
            "key D minor, A4 = 440 Hz\n"
            "tempo 120 bpm at 0 (ramp)\n"
            "tempo 90 bpm at 3/2\n"
            "id  track             instrument          model               notes     gain  effects\n"
            "0   a_rather_long_track_namesynth               synth                   2    0.0dB  reverb, eq\n"
            "1   quiet             synth               synth                   0    0.0dB  \n"
            "2   drums             -                   audio                   0    0.0dB  \n"
            "2 notes, 1 voice at most, graph of 12 nodes, latency 240 frames\n");
}

TEST_F(Inspect, JsonDocument) {
  write("piece.tonvel", kPiece);
  Ran ran = run({"inspect", "piece.tonvel", "--json"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // json::parse throws on anything that is not a single JSON document, which fails the test, so
  // stdout must carry the document alone.
  json doc = json::parse(ran.out);
  EXPECT_EQ(doc["file"], "piece.tonvel");
  EXPECT_EQ(doc["key"], "D minor");
  EXPECT_EQ(doc["tracks"].size(), 3u);
  const json& quiet = doc["tracks"][1];
  EXPECT_EQ(quiet["notes"], 0);
  // A track with no notes reports null pitch bounds rather than 0.
  EXPECT_TRUE(quiet["lowest_pitch"].is_null());
  EXPECT_TRUE(quiet["highest_pitch"].is_null());
  const json& drums = doc["tracks"][2];
  EXPECT_TRUE(drums["instrument"].is_null());
  EXPECT_TRUE(drums["model"].is_null());
  // The bounds are MIDI note numbers, C4 = 60 and G4 = 67, compared as doubles.
  EXPECT_EQ(doc["tracks"][0]["lowest_pitch"], 60.0);
  EXPECT_EQ(doc["tracks"][0]["highest_pitch"], 67.0);
  EXPECT_EQ(doc["tracks"][0]["effects"], json::parse(R"(["reverb", "eq"])"));
  std::vector<std::string> keys;
  // nlohmann::json keeps object keys in a std::map by default, so items() yields them in sorted
  // order; the list below checks the full set of top-level keys and rules out extra ones.
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"automation_points", "buses", "compile_us", "duration_sec", "file",
                                            "graph", "key", "language_version", "master", "max_polyphony", "notes",
                                            "seed", "signatures", "tempo", "title", "tracks", "tuning_hz"}));
}

// The checks below show that kSilent has no key and raises exactly one warning; the warning goes
// to stderr, so stdout still parses as JSON.
TEST_F(Inspect, NoKeyAndWarningsGoToStandardError) {
  write("quiet.tonvel", kSilent);
  Ran ran = run({"inspect", "quiet.tonvel", "--json"});
  EXPECT_EQ(ran.code, 0);
  // ends_with is used because the diagnostic text comes before this summary line.
  EXPECT_TRUE(ran.err.ends_with("quiet.tonvel: 0 error(s), 1 warning(s)\n")) << ran.err;
  EXPECT_TRUE(json::parse(ran.out)["key"].is_null());
  Ran text = run({"inspect", "quiet.tonvel"});
  // In text form the whole "key ..." line is left out, not printed as empty.
  EXPECT_EQ(text.out.find("key "), std::string::npos);
}

// A file without a composition is a usage error (exit 2 with the hint), while a file that does not
// compile exits 1 and writes nothing to stdout, even with --json.
TEST_F(Inspect, Refusals) {
  write("lib.tonvel", kModule);
  Ran module = run({"inspect", "lib.tonvel"});
  EXPECT_EQ(module.code, 2);
  EXPECT_EQ(module.err, "tonvel: lib.tonvel: the file has no composition to inspect\nTry `tonvel help`.\n");
  write("broken.tonvel", kBroken);
  Ran broken = run({"inspect", "broken.tonvel", "--json"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_TRUE(broken.err.ends_with("broken.tonvel: 1 error(s), 0 warning(s)\n"));
}

}  // namespace
}  // namespace tonvel_cli::testing
