#pragma once
// The library's own compiler session, for the tests and benchmarks that
// compile and render for real; apart from the application's compiler
// factory, nothing else makes one.

#include <memory>

#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_ui/models/bridge_compiler.hpp"
#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_ui::models::testing {

// Over `session` when one is given.
inline std::unique_ptr<CompilerPort> library_compiler(std::unique_ptr<tonvel_bridge::CompilerSession> session = nullptr) {
  if (session) return std::make_unique<BridgeCompiler>(std::move(session));
  return std::make_unique<BridgeCompiler>();
}

}  // namespace tonvel_ui::models::testing
