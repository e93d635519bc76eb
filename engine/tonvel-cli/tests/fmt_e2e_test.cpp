// fmt as a process: in place, --check, --stdout, and a file that does not
// parse among others.

#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

// kSong with its layout spoiled.
constexpr std::string_view kUntidy =
    "composition \"Song\" {\n"
    "  tempo   120bpm\n"
    "instrument lead: synth {\n"
    "        play C4 duration 1/4\n"
    "        play E4 duration 1/4\n"
    "    }\n"
    "}\n";

// A parenthesis and a block are opened and never closed, so the formatter cannot parse this text
// and must leave the file as it is.
constexpr std::string_view kUnparsable = "composition \"t\" {\n    play C4 (\n";

class Fmt : public TempFolder {};

TEST_F(Fmt, FormattedFilesAreLeftAlone) {
  write("song.tonvel", kSong);
  // An already formatted file gives exit 0 and no output at all, both when formatted in place and
  // under --check.
  for (std::vector<std::string> args : {std::vector<std::string>{"fmt", "song.tonvel"},
                                        std::vector<std::string>{"fmt", "--check", "song.tonvel"}}) {
    Ran ran = run(args);
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "");
  }
  EXPECT_EQ(read("song.tonvel"), kSong);
}

TEST_F(Fmt, CheckListsFilesThatWouldChangeWithoutTouchingThem) {
  write("song.tonvel", kSong);
  write("untidy.tonvel", kUntidy);
  Ran ran = run({"fmt", "--check", "song.tonvel", "untidy.tonvel"});
  // --check exits 1 when any file would change, lists only that file on standard output and
  // rewrites nothing.
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.out, "untidy.tonvel: would be reformatted\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(read("untidy.tonvel"), kUntidy);
}

TEST_F(Fmt, RewritesInPlace) {
  write("untidy.tonvel", kUntidy);
  Ran ran = run({"fmt", "untidy.tonvel"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "untidy.tonvel: formatted\n");
  EXPECT_EQ(read("untidy.tonvel"), kSong);
}

TEST_F(Fmt, RewritingKeepsPermissionsAndSymbolicLinks) {
  namespace fs = std::filesystem;
  write("private.tonvel", kUntidy);
  // Owner-only permissions are set before the run, so the check afterwards shows whether the
  // rewrite kept them.
  fs::permissions(dir_ / "private.tonvel", fs::perms::owner_read | fs::perms::owner_write);
  write("real/song.tonvel", kUntidy);
  // The link target is relative and resolves against the folder of the link, dir_.
  fs::create_symlink("real/song.tonvel", dir_ / "link.tonvel");
  Ran ran = run({"fmt", "private.tonvel", "link.tonvel"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(read("private.tonvel"), kSong);
  EXPECT_EQ(fs::status(dir_ / "private.tonvel").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // The link still names the file, which holds the new text.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.tonvel"));
  EXPECT_EQ(read("real/song.tonvel"), kSong);
}

TEST_F(Fmt, StdoutPrintsEveryTextAndChangesNothing) {
  write("a.tonvel", kUntidy);
  write("b.tonvel", kSong);
  // --stdout wins over --check.
  Ran ran = run({"fmt", "a.tonvel", "b.tonvel", "--stdout", "--check"});
  EXPECT_EQ(ran.code, 0);
  // Both texts are printed in argument order, even with --check given and a.tonvel not yet
  // formatted.
  EXPECT_EQ(ran.out, std::string(kSong) + std::string(kSong));
  EXPECT_EQ(read("a.tonvel"), kUntidy);
}

TEST_F(Fmt, AnUnparsableFileDoesNotStopTheOthers) {
  write("a.tonvel", kUntidy);
  write("bad.tonvel", kUnparsable);
  write("c.tonvel", kUntidy);
  Ran ran = run({"fmt", "a.tonvel", "bad.tonvel", "c.tonvel"});
  // The parse error makes the exit code 1, yet the files before and after it are still formatted.
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.out, "a.tonvel: formatted\nc.tonvel: formatted\n");
  EXPECT_TRUE(ran.err.starts_with("bad.tonvel:")) << ran.err;
  EXPECT_NE(ran.err.find(": error["), std::string::npos);
  EXPECT_EQ(read("bad.tonvel"), kUnparsable);
  EXPECT_EQ(read("c.tonvel"), kSong);
}

// A valid one-line list of 2.9 MB that the formatter writes with a space
// after each comma: 4.35 MB, over the 4 MiB a source may have.
std::string grows_past_the_limit() {
  std::string text = "let x = [";
  // The nine bytes of "let x = [" plus 1,450,000 × 2 plus the three closing bytes make 2,900,012
  // bytes; one added space per comma gives about 4,350,012, above 4 MiB (4,194,304).
  for (int i = 0; i < 1'450'000; ++i) text += "1,";
  text += "1]\n";
  return text;
}

TEST_F(Fmt, AResultOverTheSourceLimitIsRefusedAndTheFileKept) {
  const std::string big = grows_past_the_limit();
  write("big.tonvel", big);
  write("c.tonvel", kUntidy);
  // All three modes refuse the oversized result with exit 1; only the in-place run goes on to
  // format c.tonvel, so only that run prints a line.
  for (std::vector<std::string> args : {std::vector<std::string>{"fmt", "big.tonvel", "c.tonvel"},
                                        std::vector<std::string>{"fmt", "--stdout", "big.tonvel"},
                                        std::vector<std::string>{"fmt", "--check", "big.tonvel"}}) {
    Ran ran = run(args);
    EXPECT_EQ(ran.code, 1) << args[1];
    EXPECT_TRUE(ran.err.starts_with("tonvel: big.tonvel: the formatted text would be ")) << ran.err;
    EXPECT_TRUE(ran.err.ends_with(" bytes, larger than 4 MiB; the file was left as it was\n")) << ran.err;
    EXPECT_EQ(ran.out, args[1] == "big.tonvel" ? "c.tonvel: formatted\n" : "") << args[1];
  }
  EXPECT_EQ(read("big.tonvel"), big);
  EXPECT_EQ(read("c.tonvel"), kSong);
}

TEST_F(Fmt, AnUnreadableFileStopsAtOnce) {
  write("a.tonvel", kUntidy);
  write("c.tonvel", kUntidy);
  // The missing file ends the run at once with exit 3: a.tonvel before it has already been
  // rewritten, and c.tonvel after it is never reached.
  Ran ran = run({"fmt", "a.tonvel", "missing.tonvel", "c.tonvel"});
  EXPECT_EQ(ran.code, 3);
  EXPECT_EQ(ran.err, "tonvel: missing.tonvel: No such file or directory\n");
  EXPECT_EQ(read("a.tonvel"), kSong);
  EXPECT_EQ(read("c.tonvel"), kUntidy);
}

}  // namespace
}  // namespace tonvel_cli::testing
