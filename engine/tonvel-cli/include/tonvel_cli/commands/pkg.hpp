#pragma once
// pkg pack|verify|install|resolve|list|check|remove: the package manager on
// the command line.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_pkg(const Args& args);

}  // namespace tonvel_cli
