#pragma once
// Compiling a whole Tonvel source in a test, with no project modules.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_interop::midi::test {

inline tonvel_compiler::CompileOutput compile_source(const std::string& text) {
  tonvel_compiler::Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  return compiler.compile("main.tonvel", text, loader, {});
}

// "CODE message" of every error diagnostic.
inline std::vector<std::string> errors_of(const tonvel_compiler::CompileOutput& out) {
  return tonvel_testing::diagnostic_lines(*out.diagnostics, tonvel_testing::Only::Errors);
}

}  // namespace tonvel_interop::midi::test
