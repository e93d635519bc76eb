// pkg as a process: a package packed, verified, installed into a project,
// listed, checked and removed, and a package whose source does not compile.

#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.hpp"

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;

class Pkg : public TempFolder {
 protected:
  // Every package gets the same manifest, name "chords" at version 1.2.0, and its source is always
  // src/chords.tonvel, whatever `folder` is. For example, the "broken" folder below still produces
  // errors under src/chords.tonvel and would produce an archive named chords-1.2.0.tonvelpkg.
  void package(std::string_view folder, std::string_view source) const {
    write(std::string(folder) + "/package.json",
          R"({"name": "chords", "version": "1.2.0", "license": "MIT", "dependencies": {}})");
    write(std::string(folder) + "/src/chords.tonvel", source);
  }
};

// Each step uses what the one before left in the temporary folder: pack writes
// <name>-<version>.tonvelpkg into the working folder, and that archive is then verified,
// installed, listed, checked, used and removed, in that order.
TEST_F(Pkg, FullCycle) {
  package("chords", "fn triad(root) {\n    return [root, root + 4st, root + 7st]\n}\n");
  Ran packed = run({"pkg", "pack", "chords"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_TRUE(packed.out.starts_with("chords-1.2.0.tonvelpkg: chords 1.2.0 — ")) << packed.out;
  EXPECT_NE(packed.out.find(" files, "), std::string::npos);

  Ran verified = run({"pkg", "verify", "chords-1.2.0.tonvelpkg"});
  EXPECT_EQ(verified.code, 0) << verified.err;
  EXPECT_TRUE(verified.out.starts_with("chords-1.2.0.tonvelpkg: ok — chords 1.2.0 (MIT), ")) << verified.out;

  // The install target is a folder holding a project.json; the empty object "{}" is enough for it.
  write("song.tonvelproject/project.json", "{}");
  Ran installed = run({"pkg", "install", "chords-1.2.0.tonvelpkg", "--project", "song.tonvelproject"});
  EXPECT_EQ(installed.code, 0) << installed.err;
  EXPECT_TRUE(installed.out.starts_with("installed chords 1.2.0 in ")) << installed.out;
  EXPECT_TRUE(installed.out.ends_with("packages: ok\n")) << installed.out;
  // Installing copies the package's file tree under packages/<name> inside the project.
  EXPECT_TRUE(fs::exists(dir_ / "song.tonvelproject/packages/chords/src/chords.tonvel"));

  Ran listed = run({"pkg", "list", "--project", "song.tonvelproject"});
  EXPECT_EQ(listed.code, 0);
  EXPECT_TRUE(listed.out.starts_with("chords 1.2.0 sha256 ")) << listed.out;
  Ran checked = run({"pkg", "check", "--project", "song.tonvelproject"});
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_EQ(checked.out, "packages: ok\n");

  // The project imports the installed package's module.
  write("song.tonvelproject/src/main.tonvel",
        "import chords.chords\n\ncomposition \"Use\" {\n    tempo 120bpm\n"
        "    instrument keys: synth {\n        play triad(C4) duration 1/4\n    }\n}\n");
  // check is handed the project folder, not a file. triad returns three pitches, so the single
  // play line gives "3 notes".
  Ran used = run({"check", "song.tonvelproject"});
  EXPECT_EQ(used.code, 0) << used.err;
  EXPECT_NE(used.out.find("3 notes"), std::string::npos) << used.out;

  // Installing again needs --force.
  Ran again = run({"pkg", "install", "chords-1.2.0.tonvelpkg", "--project", "song.tonvelproject"});
  // An install over one already present exits 3, the same code export uses for an existing output.
  EXPECT_EQ(again.code, 3) << again.out;

  Ran removed = run({"pkg", "remove", "chords", "--project", "song.tonvelproject"});
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_EQ(removed.out, "removed chords\n");
  // remove deletes the package's whole folder, and list then reports the empty state with its own
  // message instead of printing nothing.
  EXPECT_FALSE(fs::exists(dir_ / "song.tonvelproject/packages/chords"));
  Ran empty = run({"pkg", "list", "--project", "song.tonvelproject"});
  EXPECT_EQ(empty.out, "no package is installed in song.tonvelproject\n");
}

// A package's texts come from whoever made it: its licence reaches the
// terminal with the escape sequences in it shown, not acted on.
TEST_F(Pkg, LicenceIsShownWithItsControlCharactersEscaped) {
  // The licence holds JSON escapes for ESC, BEL and NUL, making an OSC title sequence and a
  // clear-screen sequence.
  write("evil/package.json",
        R"({"name": "evil", "version": "1.0.0", "license": "MIT\u001b]0;owned\u0007\u001b[2J\u0000", )"
        R"("dependencies": {}})");
  write("evil/src/evil.tonvel", "const x = 1\n");
  Ran packed = run({"pkg", "pack", "evil"});
  ASSERT_EQ(packed.code, 0) << packed.err;
  Ran verified = run({"pkg", "verify", "evil-1.0.0.tonvelpkg"});
  EXPECT_EQ(verified.code, 0) << verified.err;
  EXPECT_TRUE(verified.out.starts_with("evil-1.0.0.tonvelpkg: ok \xE2\x80\x94 evil 1.0.0 "
                                       "(MIT\\u{1b}]0;owned\\u{7}\\u{1b}[2J\\u{0}), "))
      << verified.out;
  for (const Ran& ran : {packed, verified}) {
    for (const std::string& text : {ran.out, ran.err}) {
      // Each byte of both streams of both runs must be a newline or at least 0x20; the cast to
      // unsigned char lets UTF-8 bytes such as the em dash pass.
      for (const char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
    }
  }
}

TEST_F(Pkg, BrokenSourceIsNotPackedAndUsage) {
  package("broken", "fn triad(root) {\n    return [root, nowhere]\n}\n");
  Ran packed = run({"pkg", "pack", "broken"});
  EXPECT_EQ(packed.code, 1);
  EXPECT_NE(packed.err.find("src/chords.tonvel:2:"), std::string::npos) << packed.err;
  EXPECT_FALSE(fs::exists(dir_ / "chords-1.2.0.tonvelpkg"));

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"pkg"}, "tonvel pkg: pack, verify, install, resolve, list, check or remove\nTry `tonvel help`.\n"},
      {{"pkg", "unpack"}, "tonvel pkg: unknown subcommand 'unpack'\nTry `tonvel help`.\n"},
      {{"pkg", "resolve", "a"}, "tonvel pkg resolve --from <dir-of-packages>\nTry `tonvel help`.\n"},
  };
  // These usage errors run in-process through call_main and exit 2 with the hint on stderr.
  for (const Case& c : cases) {
    Ran ran = call_main(c.args);
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.err, c.err);
  }
}

}  // namespace
}  // namespace tonvel_cli::testing
