// test and docs as processes: expectations that pass and fail, the JSON
// report, and the registry pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

class TestCommand : public TempFolder {};

TEST_F(TestCommand, PassingAndFailingExpectations) {
  // Leading spaces before `//`, and a count written as "+2", are both read as valid expectations.
  write("tests/a_good.tonvel",
        "// expect: ok\n  // expect: tracks 1\n// expect: notes +2\n// expect: duration 1s\n"
        "// expect: deterministic\n" + std::string(kSong));
  // "error" passes on kBroken, but "error P1004" fails, and the failure lists the codes actually
  // produced in brackets.
  write("tests/b_broken.tonvel", "// expect: error\n// expect: error P1004\n" + std::string(kBroken));
  // Six lines give five failures. "//expect:" without a space is not read as an expectation, so
  // the expected block below has no line for "tracks 9".
  write("tests/c_wrong.tonvel",
        "// expect: tracks 3\n// expect: duration 4\n// expect: tracks three\n// expect: notes\n"
        "//expect: tracks 9\n// expect: notes 1\n" + std::string(kSong));
  // A module has no program, so expectations about the program fail with their own message.
  write("tests/d_module.tonvel", "// expect: duration 1\n// expect: tracks 1\n" + std::string(kModule));
  Ran ran = run({"test", "tests"});
  EXPECT_EQ(ran.code, 1) << ran.err;
  // The output opens with a_good's line, and "ok" is padded to the width of "FAIL".
  EXPECT_EQ(ran.out.substr(0, ran.out.find('\n') + 1), "ok   tests/a_good.tonvel\n") << ran.out;
  EXPECT_NE(ran.out.find("FAIL tests/b_broken.tonvel\n       expected error P1004, got ["), std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("FAIL tests/c_wrong.tonvel\n"
                         "       expected 3 tracks, got 1\n"
                         "       expected a duration of 4 s, got 1 s\n"
                         "       invalid argument 'three' for tracks\n"
                         "       unknown expectation 'notes'\n"
                         "       expected 1 note, got 2\n"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("FAIL tests/d_module.tonvel\n"
                         "       expected a duration of 1 s but there is no program\n"
                         "       expected 1 track but there is no program\n"),
            std::string::npos)
      << ran.out;
  // Four files with three failing; the count is of files, not of expectation lines.
  EXPECT_TRUE(ran.out.ends_with("4 file(s), 3 failure(s)\n")) << ran.out;

  Ran json_run = run({"test", "tests/a_good.tonvel", "--json"});
  EXPECT_EQ(json_run.code, 0) << json_run.err;
  const json report = json::parse(json_run.out);
  // Compared as parsed JSON, so only the keys and values are checked, not their layout.
  EXPECT_EQ(report, json::parse(R"({"failures":0,"files":1,"ok":true,
      "results":[{"failures":[],"file":"tests/a_good.tonvel","ok":true}]})"));

  Ran missing = run({"test", "nowhere"});
  EXPECT_EQ(missing.code, 3);
  // Exit code 3 for a path that does not exist; the message is the command's own lower-case
  // wording.
  EXPECT_EQ(missing.err, "tonvel: nowhere: no such file or directory\n");
}

TEST(Docs, RegistryPages) {
  // call_main runs in-process: the docs pages touch no file, so no process is spawned.
  Ran overview = call_main({"docs"});
  EXPECT_EQ(overview.code, 0);
  EXPECT_TRUE(overview.out.starts_with("Tonvel 0.1 — ")) << overview.out;
  EXPECT_NE(overview.out.find("\nENGINES (model)\n  piano "), std::string::npos);
  EXPECT_TRUE(overview.out.ends_with("\ntonvel docs <name> shows parameters, ranges, units and presets.\n"));

  Ran piano = call_main({"docs", "piano"});
  EXPECT_EQ(piano.code, 0);
  EXPECT_NE(piano.out.find(" — engine `piano` ("), std::string::npos) << piano.out;
  EXPECT_NE(piano.out.find("\nPARAMETERS\n  "), std::string::npos);
  EXPECT_NE(piano.out.find("\nPRESETS\n  grand "), std::string::npos);

  Ran reverb = call_main({"docs", "reverb"});
  EXPECT_NE(reverb.out.find(" — effect `reverb` ("), std::string::npos) << reverb.out;
  EXPECT_NE(reverb.out.find("Default mix: "), std::string::npos);

  Ran engines = call_main({"docs", "engines", "extra"});
  // Even with an extra word after it, the engines page begins with the piano entry.
  EXPECT_TRUE(engines.out.starts_with("piano ")) << engines.out;

  Ran unknown = call_main({"docs", "Piano"});
  // Names are matched case-sensitively: "Piano" is unknown, which is a usage failure with code 2.
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "tonvel docs: nothing named 'Piano' (try `tonvel docs`)\nTry `tonvel help`.\n");

  Ran registry = call_main({"docs", "reverb", "--json"});
  EXPECT_EQ(registry.code, 0);
  const json document = json::parse(registry.out);
  // --json prints the whole registry with all three sections, even when one name was asked for.
  EXPECT_TRUE(document.contains("engines") && document.contains("effects") && document.contains("patch_nodes"));
  EXPECT_TRUE(registry.out.starts_with("{\n  \"engines\": [")) << registry.out.substr(0, 40);
}

}  // namespace
}  // namespace tonvel_cli::testing

namespace tonvel_cli::testing {
namespace {

// The bundled examples compile and keep the expectations written in them.
TEST(Examples, KeepTheirExpectations) {
  // Runs every file in the examples folder through `test`; the summary line must be there and no
  // file may fail.
  Ran ran = call_main({"test", TONVEL_EXAMPLES});
  EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
  EXPECT_TRUE(ran.out.ends_with(" failure(s)\n")) << ran.out;
  EXPECT_EQ(ran.out.find("FAIL"), std::string::npos) << ran.out;
}

// The catalogue the application shows is measured, not written by hand: every
// entry's duration, tracks and notes are those of its compile, every piece of
// the folder has exactly one entry, and every piece compiles without a warning.
TEST(Examples, CatalogueMatchesTheirCompiles) {
  const std::filesystem::path folder = TONVEL_EXAMPLES;
  std::ifstream catalogue_file(folder / "catalog.json");
  ASSERT_TRUE(catalogue_file) << "no catalog.json in " << folder;
  const json catalogue = json::parse(catalogue_file);

  std::set<std::string> pieces;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Only .tonvel files count as pieces, so catalog.json itself is not one.
    if (entry.path().extension() == ".tonvel") pieces.insert(entry.path().filename().string());
  }
  std::set<std::string> listed;
  for (const json& example : catalogue.at("examples")) {
    const std::string file = example.at("file").get<std::string>();
    SCOPED_TRACE(file);
    // A set insert returning false means the file appeared earlier in the catalogue.
    EXPECT_TRUE(listed.insert(file).second) << "listed twice";
    EXPECT_TRUE(pieces.contains(file)) << "no such piece in the folder";
    for (const char* key : {"title", "category", "description"}) {
      EXPECT_FALSE(example.at(key).get<std::string>().empty()) << key;
    }
    EXPECT_FALSE(example.at("teaches").empty());

    // Each listed piece is compiled with --json, so the warning count and summary can be read as
    // numbers.
    Ran ran = call_main({"check", (folder / file).string(), "--json"});
    ASSERT_EQ(ran.code, 0) << ran.out << ran.err;
    const json checked = json::parse(ran.out);
    EXPECT_EQ(checked.at("warnings").get<int>(), 0) << ran.out;
    const json& summary = checked.at("summary");
    // The durations must agree within 1 ms, which allows for rounding in the hand-written
    // catalogue.
    EXPECT_NEAR(example.at("duration_sec").get<double>(), summary.at("duration_sec").get<double>(), 0.001)
        << "measured " << summary.at("duration_sec").get<double>();
    EXPECT_EQ(example.at("tracks").get<int>(), summary.at("tracks").get<int>());
    EXPECT_EQ(example.at("notes").get<int>(), summary.at("notes").get<int>());
  }
  // Equal sets prove that every piece is listed and that nothing extra is.
  EXPECT_EQ(listed, pieces);
}

}  // namespace
}  // namespace tonvel_cli::testing
