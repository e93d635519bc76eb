#pragma once
// The one option reader every command shares. The vocabulary is global: every
// known option is accepted after any command word, and a command ignores the
// options it does not read.

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_cli {

struct Args {
  // Every word that is neither an option nor an option's value, in order.
  std::vector<std::string> positional;
  // Option name without dashes -> value; a flag has no value. An option
  // given twice keeps the later value.
  std::map<std::string, std::optional<std::string>, std::less<>> options;

  bool has(std::string_view name) const { return options.find(name) != options.end(); }

  // The value of a valued option; nothing when absent or given without one.
  std::optional<std::string> value(std::string_view name) const;

  // The value read as a finite decimal number (optional sign, digits with an
  // optional point, optional exponent, no spaces); nothing when absent. The
  // error "--{}: '{}' is not a number" is for the caller to return as Usage.
  [[nodiscard]] std::expected<std::optional<double>, std::string> number(std::string_view name) const;
};

// Reads the arguments after the command word; stops at the first problem
// with its message ("unknown option --{}", "--{} takes no value", ...).
[[nodiscard]] std::expected<Args, std::string> read_args(std::span<const std::string> words);

}  // namespace tonvel_cli
