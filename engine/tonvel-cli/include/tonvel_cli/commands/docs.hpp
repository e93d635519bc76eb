#pragma once
// docs [engines|effects|nodes|<name>]: the registry of engines, effects and
// patch nodes as reference text, or (--json) the registry document.

#include <span>
#include <string>

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_docs(const Args& args);

// One entry per parameter, each followed by its doc on its own line.
std::string params_table(std::span<const tonvel_ir::registry::ParamDesc> params);

}  // namespace tonvel_cli
