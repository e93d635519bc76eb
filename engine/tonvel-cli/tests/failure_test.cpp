// Every outcome of a command as its message and exit code, and the
// interrupt handler that only raises a flag.

#include <gtest/gtest.h>

#include <csignal>

#include "tonvel_cli/failure.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/texts.hpp"

namespace tonvel_cli {
namespace {

TEST(Ending, EachOutcomeHasItsMessageAndCode) {
  struct Case {
    Outcome outcome;
    Ending expected;
  };
  const Case cases[] = {
      {Outcome{}, {0, ""}},
      {std::unexpected(Failed{}), {1, ""}},
      {std::unexpected(Usage{}), {2, ""}},
      {std::unexpected(Usage{"unknown command 'x'"}), {2, "tonvel: unknown command 'x'\nTry `tonvel help`.\n"}},
      // A message that names its command carries the tool's name once.
      {std::unexpected(Usage{"tonvel check: no input file"}), {2, "tonvel check: no input file\nTry `tonvel help`.\n"}},
      {std::unexpected(Usage{"tonvel pkg pack <dir>"}), {2, "tonvel pkg pack <dir>\nTry `tonvel help`.\n"}},
      // A file name that begins with the tool's name is still prefixed.
      {std::unexpected(Usage{"tonvel song.tonvel: the file has no composition to render"}),
       {2, "tonvel: tonvel song.tonvel: the file has no composition to render\nTry `tonvel help`.\n"}},
      {std::unexpected(Usage{"tonvel "}), {2, "tonvel: tonvel \nTry `tonvel help`.\n"}},
      {std::unexpected(Io{"a.tonvel: No such file or directory"}), {3, "tonvel: a.tonvel: No such file or directory\n"}},
      {std::unexpected(Internal{"graph"}), {4, "tonvel: internal error: graph\n"}},
      {std::unexpected(Interrupted{}), {130, "tonvel: interrupted\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ending(c.outcome), c.expected);
  EXPECT_EQ(fault_ending(),
            (Ending{4, "tonvel: internal error (panic); please report this with the input that caused it\n"}));
}

TEST(Texts, UsageAndVersion) {
  EXPECT_EQ(kUsageText.size(), 1686u);
  EXPECT_TRUE(kUsageText.starts_with("tonvel \xE2\x80\x94 the ZUPH Tonvel command-line tool\n\nUSAGE\n"));
  EXPECT_TRUE(kUsageText.ends_with("130 interrupted\n"));
  EXPECT_EQ(version_line(), "tonvel 0.1.0 (language 0.1, IR 1)\n");
}

TEST(Interrupt, TheHandlerOnlyRaisesTheFlag) {
  auto previous = std::signal(SIGINT, on_sigint);
  EXPECT_EQ(std::raise(SIGINT), 0);
  EXPECT_TRUE(INTERRUPTED.load(std::memory_order_acquire));
  std::signal(SIGINT, previous);
  INTERRUPTED.store(false);
}

}  // namespace
}  // namespace tonvel_cli
