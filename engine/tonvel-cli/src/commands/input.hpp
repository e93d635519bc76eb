#pragma once
// The rule of the commands that take exactly one input file.

#include <expected>
#include <string>
#include <string_view>

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

// The one positional word, or Usage "tonvel {command}: no input file" /
// "tonvel {command}: expected one input file".
[[nodiscard]] std::expected<std::string, Failure> one_input(const Args& args, std::string_view command);

}  // namespace tonvel_cli
