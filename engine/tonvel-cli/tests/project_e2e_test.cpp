// The project-aware compile as a process: project folders and their
// manifest, files deep inside a project, imports from the project and from
// installed packages, studio edits, and the source size limit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

// The entry of the project: one import from the project, one from an
// installed package.
constexpr std::string_view kMain =
    "import lib.notes\n"
    "import music.chords\n"
    "composition \"Project\" {\n"
    "    instrument lead: synth {\n"
    "        play root() duration 1/4\n"
    "        play fifth() duration 1/4\n"
    "    }\n"
    "}\n";

class Project : public TempFolder {
 protected:
  void SetUp() override {
    // An empty object names no main, so the folder's default entry src/main.tonvel is the one
    // compiled.
    write("p.tonvelproject/project.json", "{}");
    write("p.tonvelproject/src/main.tonvel", kMain);
    write("p.tonvelproject/src/lib/notes.tonvel", "fn root() {\n    return C4\n}\n");
    // Packages sit under packages/<name>/src: `import music.chords` must find this file, and
    // `import lib.notes` must find src/lib/notes.tonvel, for the first test to print ok.
    write("p.tonvelproject/packages/music/src/chords.tonvel", "fn fifth() {\n    return G4\n}\n");
  }
};

TEST_F(Project, FolderCompilesItsMainWithImportsAndPackages) {
  // Paths in the summary are relative to the project folder, not to the working folder, so the
  // entry shows as src/main.tonvel.
  Ran ran = run({"check", "p.tonvelproject"});
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out, "src/main.tonvel: ok \xE2\x80\x94 \"Project\", 1 track, 2 notes, 1.000 s\n");
  // A trailing slash, as a shell completes a folder, is the same folder.
  EXPECT_EQ(run({"check", "p.tonvelproject/"}).out, ran.out);
}

TEST_F(Project, ManifestMainAndItsLimits) {
  // A manifest "main" replaces the default entry, and the summary then names that file.
  write("p.tonvelproject/project.json", "{\"main\": \"src/other.tonvel\"}");
  write("p.tonvelproject/src/other.tonvel", kSong);
  EXPECT_EQ(run({"check", "p.tonvelproject"}).out,
            "src/other.tonvel: ok \xE2\x80\x94 \"Song\", 1 track, 2 notes, 1.000 s\n");
  // Not JSON, or "main" not a text: the default main.
  for (const char* manifest : {"not json", "{\"main\": 3}"}) {
    // A manifest that does not parse, and one whose "main" is a number, both fall back to
    // src/main.tonvel with nothing on standard error.
    write("p.tonvelproject/project.json", manifest);
    EXPECT_TRUE(run({"check", "p.tonvelproject"}).out.starts_with("src/main.tonvel: ok")) << manifest;
  }
  for (const char* manifest : {"{\"main\": \"src/../../song.tonvel\"}", "{\"main\": \"/etc/passwd\"}"}) {
    // A main that climbs out with `..` or is absolute is refused as an input failure, exit code 3,
    // with one fixed message for both cases.
    write("p.tonvelproject/project.json", manifest);
    Ran ran = run({"check", "p.tonvelproject"});
    EXPECT_EQ(ran.code, 3) << manifest;
    EXPECT_EQ(ran.err, "tonvel: p.tonvelproject: the manifest's main path leaves the project\n");
  }
  // With the manifest removed, opening it fails, and the system's message is shown with exit code
  // 3.
  std::filesystem::remove(dir_ / "p.tonvelproject/project.json");
  Ran missing = run({"check", "p.tonvelproject"});
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.err, "tonvel: p.tonvelproject/project.json: No such file or directory\n");
}

TEST_F(Project, FileDeepInsideResolvesFromItsOwnFolder) {
  // The import names `notes`, not `lib.notes`: a file inside the project resolves imports from its
  // own folder, src/lib.
  write("p.tonvelproject/src/lib/deep.tonvel",
        "import notes\ncomposition \"Deep\" {\n    instrument a: synth {\n        play root()\n    }\n}\n");
  Ran ran = run({"check", "p.tonvelproject/src/lib/deep.tonvel"});
  EXPECT_EQ(ran.err, "");
  EXPECT_TRUE(ran.out.starts_with("src/lib/deep.tonvel: ok")) << ran.out;
}

TEST_F(Project, ErrorInAnImportShowsThatModule) {
  // The error sits in the imported module, so the diagnostic must name that module, not the entry
  // that imports it.
  write("p.tonvelproject/src/lib/notes.tonvel", "fn root() {\n    return nowhere\n}\n");
  Ran ran = run({"check", "p.tonvelproject"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_TRUE(ran.err.starts_with("src/lib/notes.tonvel:2:12: error[")) << ran.err;
  EXPECT_NE(ran.err.find("\n2 |     return nowhere\n  |            ^^^^^^^\n"), std::string::npos) << ran.err;
}

TEST_F(Project, LoneFileImportsNextToItselfAndIgnoresStudio) {
  // This folder has no manifest. An "overrides" array in a project's studio.json would draw a
  // warning, as StudioFilesThatCannotBeUsed shows, so an empty standard error here means the lone
  // file's studio.json is never read.
  write("alone/main.tonvel", "import lib0\ncomposition \"A\" {\n    instrument a: synth {\n        play root()\n    }\n}\n");
  write("alone/lib0.tonvel", "fn root() {\n    return C4\n}\n");
  write("alone/studio.json", "{\"overrides\": [1, 2]}");
  Ran ran = run({"check", "alone/main.tonvel"});
  EXPECT_EQ(ran.err, "");
  EXPECT_TRUE(ran.out.starts_with("main.tonvel: ok")) << ran.out;
}

TEST_F(Project, StudioEditsApplyAndConflictsAreWarned) {
  // One edit targets the real track `lead`; the other targets a strip the code does not declare.
  write("p.tonvelproject/studio.json",
        R"({"overrides": {"strips": [{"strip": "lead", "gain_db": -6.0}, {"strip": "gone", "mute": true}]}})");
  Ran ran = run({"inspect", "p.tonvelproject", "--json"});
  EXPECT_EQ(ran.code, 0);
  // The stale edit is skipped with a warning, but the run still exits 0 and the valid edit still
  // applies.
  EXPECT_EQ(ran.err, "tonvel: warning: studio edit skipped: no track or bus named 'gone' in the code any more\n");
  EXPECT_EQ(json::parse(ran.out)["tracks"][0]["gain_db"], -6.0);

  // --no-studio drops every edit, so the gain is the code's own 0 dB and no warning is given.
  Ran code_alone = run({"inspect", "p.tonvelproject", "--json", "--no-studio"});
  EXPECT_EQ(code_alone.err, "");
  EXPECT_EQ(json::parse(code_alone.out)["tracks"][0]["gain_db"], 0.0);
}

// A warning quoting the studio file shows its control characters escaped.
TEST_F(Project, WarningsShowOutsideTextEscaped) {
  write("p.tonvelproject/studio.json", R"({"overrides": {"strips": [{"strip": "a\u0000\u001b[2J", "mute": true}]}})");
  Ran ran = run({"check", "p.tonvelproject"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.err,
            "tonvel: warning: studio edit skipped: no track or bus named 'a\\u{0}\\u{1b}[2J' in the code any more\n");
}

// A module that is there but cannot be read is reported as such, with the
// reason, not as missing.
TEST_F(Project, UnreadableModuleSaysWhy) {
  write("p.tonvelproject/src/main.tonvel", "import lib\ncomposition \"A\" {\n}\n");
  // The byte makes the file invalid UTF-8. The failure is reported at the import in main, at 1:1
  // with code I7001, giving the reason rather than "not found".
  write("p.tonvelproject/src/lib.tonvel", "const x = \xFF\n");
  Ran ran = run({"check", "p.tonvelproject"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_TRUE(ran.err.starts_with("src/main.tonvel:1:1: error[I7001]: module 'lib' cannot be read from "
                                  "src/lib.tonvel: not valid UTF-8 text\n"))
      << ran.err;
}

TEST_F(Project, StudioFilesThatCannotBeUsed) {
  // Valid JSON with an "overrides" of the wrong shape gives a warning, but the compile goes on and
  // exits 0.
  write("p.tonvelproject/studio.json", R"({"overrides": [1, 2, 3]})");
  Ran misfit = run({"check", "p.tonvelproject"});
  EXPECT_EQ(misfit.code, 0);
  EXPECT_TRUE(misfit.err.starts_with("tonvel: warning: studio.json could not be read and was ignored: ")) << misfit.err;
  EXPECT_TRUE(misfit.out.starts_with("src/main.tonvel: ok"));
  // With --no-studio even a broken file is not looked at.
  EXPECT_EQ(run({"check", "p.tonvelproject", "--no-studio"}).err, "");
  // Silently skipped: not JSON, no "overrides", nothing in it.
  for (const char* studio : {"{", "{\"other\": 1}", "{\"overrides\": {}}"}) {
    // Unlike the misshapen file above, these three are skipped with no warning at all.
    write("p.tonvelproject/studio.json", studio);
    Ran ran = run({"check", "p.tonvelproject"});
    EXPECT_EQ(ran.code, 0) << studio;
    EXPECT_EQ(ran.err, "") << studio;
  }
}

TEST_F(Project, SourcesUpToFourMebibytes) {
  std::string text(kSong);
  text += "// ";
  // The padding is chosen so the trailing newline brings the file to exactly 4194304 bytes (4 ×
  // 1024 × 1024), the largest size accepted.
  text.append(4194304 - text.size() - 1, 'x');
  text += "\n";
  write("big.tonvel", text);
  Ran ran = run({"check", "big.tonvel"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // One byte more is refused before compiling, as an input failure with exit code 3.
  write("big.tonvel", text + "\n");
  Ran over = run({"check", "big.tonvel"});
  EXPECT_EQ(over.code, 3);
  EXPECT_EQ(over.err, "tonvel: big.tonvel: larger than 4 MiB\n");
}

TEST_F(Project, FoldersAndInvalidTextAreInputErrors) {
  // A folder whose name ends in .tonvel must be refused with the system's message, not read.
  std::filesystem::create_directories(dir_ / "folder.tonvel");
  Ran folder = run({"check", "folder.tonvel"});
  EXPECT_EQ(folder.code, 3);
  EXPECT_EQ(folder.err, "tonvel: folder.tonvel: Is a directory\n");
  write("latin1.tonvel", "// caf\xE9\n");
  Ran latin1 = run({"check", "latin1.tonvel"});
  EXPECT_EQ(latin1.code, 3);
  EXPECT_EQ(latin1.err, "tonvel: latin1.tonvel: the file is not valid UTF-8 text\n");
  // A named pipe with no writer is refused at once instead of waited on.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.tonvel").c_str(), 0600), 0);
  Ran pipe = run({"check", "pipe.tonvel"});
  EXPECT_EQ(pipe.code, 3);
  EXPECT_EQ(pipe.err, "tonvel: pipe.tonvel: not a regular file\n");
}

}  // namespace
}  // namespace tonvel_cli::testing
