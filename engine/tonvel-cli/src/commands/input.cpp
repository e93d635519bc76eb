/*
 * Returns the single positional word; none or more than one gives a Usage failure that names the
 * command.
 */
#include "input.hpp"

#include <fmt/format.h>

namespace tonvel_cli {

std::expected<std::string, Failure> one_input(const Args& args, std::string_view command) {
  if (args.positional.empty()) return std::unexpected(Usage{fmt::format("tonvel {}: no input file", command)});
  if (args.positional.size() > 1) {
    return std::unexpected(Usage{fmt::format("tonvel {}: expected one input file", command)});
  }
  return args.positional.front();
}

}  // namespace tonvel_cli
