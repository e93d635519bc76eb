#pragma once
// Compiling a whole Tonvel source in a test, with no project modules.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_compiler/compiler.hpp"

namespace tonvel_interop::midi::test {

class NoProjectModules : public tonvel_semantics::modules::SourceLoader {
 public:
  std::optional<std::string> load(std::string_view) override { return std::nullopt; }
};

inline tonvel_compiler::CompileOutput compile_source(const std::string& text) {
  tonvel_compiler::Compiler compiler;
  NoProjectModules loader;
  return compiler.compile("main.tonvel", text, loader, {});
}

// "CODE message" of every error diagnostic.
inline std::vector<std::string> errors_of(const tonvel_compiler::CompileOutput& out) {
  std::vector<std::string> errors;
  for (const tonvel_ir::diag::Diagnostic& d : *out.diagnostics) {
    if (d.severity == tonvel_ir::diag::Severity::Error) errors.push_back(d.code + " " + d.message);
  }
  return errors;
}

}  // namespace tonvel_interop::midi::test
