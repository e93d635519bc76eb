// The program's frame: usage, version, unknown commands and options, and the
// exit codes scripts rely on. The tables go through the entry in this
// process; a few cases start the program itself.

#include <gtest/gtest.h>

#include "program_run.hpp"
#include "tonvel_cli/texts.hpp"

namespace tonvel_cli::testing {
namespace {

const std::string kTry = "Try `tonvel help`.\n";

class Frame : public TempFolder {};

TEST_F(Frame, UsageAndVersionWords) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const std::string usage(kUsageText);
  const std::string version = "tonvel 0.1.0 (language 0.1, IR 1)\n";
  const Case cases[] = {
      {{"help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"--help"}, 0, usage},
      // --help after any word, even one that is no command.
      {{"check", "--help"}, 0, usage},
      {{"nosuch", "-h"}, 0, usage},
      {{"version"}, 0, version},
      {{"--version"}, 0, version},
      {{"-V", "extra", "words"}, 0, version},
  };
  for (const Case& c : cases) {
    Ran ran = call_main(c.args);
    EXPECT_EQ(ran.code, c.code) << c.args.front();
    EXPECT_EQ(ran.out, c.out) << c.args.front();
    EXPECT_EQ(ran.err, "");
  }
  // The program itself with no arguments at all: the usage, exit 2, nothing
  // on standard error.
  Ran bare = run({});
  EXPECT_EQ(bare.code, 2);
  EXPECT_EQ(bare.out, usage);
  EXPECT_EQ(bare.err, "");
}

TEST_F(Frame, UsageFailuresPrintTheMessageAndTheHint) {
  // What stands before the message: the tool's name, once. A message about
  // a command already begins with it.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"nosuch"}, "tonvel: unknown command 'nosuch'"},
      // The first word is never read as an option.
      {{"--json"}, "tonvel: unknown command '--json'"},
      // Every argument is read before the command is chosen.
      {{"version", "--bogus"}, "tonvel: unknown option --bogus"},
      {{"check", "-V"}, "tonvel: unknown option -V"},
      {{"check", "a.tonvel", "--help=1"}, "tonvel: --help takes no value"},
      {{"build", "a.tonvel", "--output"}, "tonvel: --output needs a value"},
      {{"check"}, "tonvel check: no input file"},
      {{"check", "a.tonvel", "b.tonvel"}, "tonvel check: expected one input file"},
      {{"build"}, "tonvel build: no input file"},
      {{"inspect", "a", "b"}, "tonvel inspect: expected one input file"},
      {{"fmt"}, "tonvel fmt: no input file"},
      {{"check", "caf\xC3", "--json"}, "tonvel: argument 'caf\xEF\xBF\xBD' is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    Ran ran = call_main(c.args);
    EXPECT_EQ(ran.code, 2) << c.message;
    EXPECT_EQ(ran.out, "") << c.message;
    EXPECT_EQ(ran.err, c.message + "\n" + kTry);
  }
  Ran spawned = run({"check", "--bogus=1"});
  EXPECT_EQ(spawned.code, 2);
  EXPECT_EQ(spawned.err, "tonvel: unknown option --bogus\n" + kTry);
}

TEST_F(Frame, MissingFileIsAnInputError) {
  Ran ran = run({"check", "missing.tonvel"});
  EXPECT_EQ(ran.code, 3);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "tonvel: missing.tonvel: No such file or directory\n");
}

// A full disk is reported (exit 3); only a reader that went away is silent
// (see Check.PipedIntoHeadEndsQuietly).
TEST_F(Frame, StandardOutputWriteErrorsAreInputOutputErrors) {
  RunOptions full;
  full.stdout_file = "/dev/full";
  Ran ran = run({"version"}, full);
  EXPECT_EQ(ran.code, 3);
  EXPECT_EQ(ran.err, "tonvel: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace tonvel_cli::testing
