#pragma once
// Writing an artefact (a program, graph, timeline or score document, the
// inspect object) as text. The writers fail only by a fault of their own;
// such a failure is the command's Internal failure with the writer's message
// (exit 4), never an empty text handed out as success.

#include <expected>
#include <functional>
#include <string>

#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] std::expected<std::string, Failure> artefact_text(const std::function<std::string()>& write);

}  // namespace tonvel_cli
