#pragma once
// A compiler diagnostic as one entry of a list the model or the user reads:
// a composed piece's warnings, the errors of a composition that still fails,
// a proposal's errors.

#include <string>

#include "tonvel_bridge/compile_result.hpp"

namespace tonvel_ui::core {

// "CODE line L: message".
std::string diagnostic_line(const tonvel_bridge::TonvelDiagnostic& diagnostic);

}  // namespace tonvel_ui::core
