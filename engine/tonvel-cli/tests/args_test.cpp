// The option reader: the three forms of a valued option, flags, the refusals
// and their texts, and the number reader.

#include <gtest/gtest.h>

#include "tonvel_cli/args.hpp"

namespace tonvel_cli {
namespace {

using Options = std::map<std::string, std::optional<std::string>, std::less<>>;

std::expected<Args, std::string> read(std::vector<std::string> words) { return read_args(words); }

TEST(ReadArgs, ValuedOptionFormsFlagsAndPositionals) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> positional;
    Options options;
  };
  const Case cases[] = {
      {{"a.tonvel", "--output=x.json"}, {"a.tonvel"}, {{"output", "x.json"}}},
      {{"--output", "x.json", "a.tonvel"}, {"a.tonvel"}, {{"output", "x.json"}}},
      {{"-o", "x.json"}, {}, {{"output", "x.json"}}},
      // An empty inline value is a value.
      {{"--output="}, {}, {{"output", ""}}},
      // A valued option swallows the next word whatever it looks like.
      {{"--output", "--force"}, {}, {{"output", "--force"}}},
      {{"-o", "-h"}, {}, {{"output", "-h"}}},
      // The later of two wins.
      {{"--emit", "ir", "--emit=ast"}, {}, {{"emit", "ast"}}},
      {{"--json", "-h", "--no-studio"}, {}, {{"help", std::nullopt}, {"json", std::nullopt}, {"no-studio", std::nullopt}}},
      // A lone dash and the empty word are positional.
      {{"-", "", "b"}, {"-", "", "b"}, {}},
  };
  for (const Case& c : cases) {
    auto args = read(c.words);
    ASSERT_TRUE(args) << c.words.front() << ": " << args.error();
    EXPECT_EQ(args->positional, c.positional) << c.words.front();
    EXPECT_EQ(args->options, c.options) << c.words.front();
  }
}

TEST(ReadArgs, RefusalsStopAtTheFirstProblem) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"--"}, "unknown option --"},
      {{"--json=yes"}, "--json takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"a", "--output"}, "--output needs a value"},
      {{"-o"}, "-o needs a value"},
      {{"-ofile"}, "unknown option -ofile"},
      {{"-V"}, "unknown option -V"},
      {{"-5"}, "unknown option -5"},
      // Reading stops at the first problem: the later --help is not seen.
      {{"--bogus", "--help"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    auto args = read(c.words);
    ASSERT_FALSE(args) << c.words.front();
    EXPECT_EQ(args.error(), c.error);
  }
}

TEST(ArgsNumber, FiniteDecimalsOnly) {
  struct Case {
    std::string text;
    std::optional<double> value;  // nothing: refused
  };
  const Case cases[] = {
      {"48000", 48000.0}, {"-1.5", -1.5}, {"+2", 2.0},  {"1e3", 1000.0}, {".5", 0.5},
      {"abc", {}},        {"1x", {}},     {" 1", {}},   {"1 ", {}},      {"inf", {}},
      {"nan", {}},        {"1e400", {}},  {"+-1", {}},  {"", {}},        {"0x10", {}},
  };
  for (const Case& c : cases) {
    Args args;
    args.options["rate"] = c.text;
    auto number = args.number("rate");
    if (c.value) {
      ASSERT_TRUE(number) << c.text;
      EXPECT_EQ(*number, c.value) << c.text;
    } else {
      ASSERT_FALSE(number) << c.text;
      EXPECT_EQ(number.error(), "--rate: '" + c.text + "' is not a number");
    }
  }
  Args none;
  ASSERT_TRUE(none.number("rate"));
  EXPECT_FALSE(none.number("rate")->has_value());
  none.options["rate"] = std::nullopt;
  ASSERT_TRUE(none.number("rate"));
  EXPECT_FALSE(none.number("rate")->has_value());
}

}  // namespace
}  // namespace tonvel_cli
