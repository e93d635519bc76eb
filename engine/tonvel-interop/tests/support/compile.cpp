/*
 * Compiles test sources from memory with the real compiler, and wraps a body in a composition with
 * one instrument. compile_program turns a failed compile into an exception carrying the first
 * diagnostic and the whole source.
 */
#include "support/compile.hpp"

#include <stdexcept>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_interop::testing {
tonvel_ir::music::Program compile_program(const std::string& source) {
  tonvel_compiler::Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  const auto out = compiler.compile("main.tonvel", source, loader, {});
  if (!out.program) {
    std::string first = "no program";
    // The diagnostics list is optional and may be empty, in which case the message stays "no
    // program".
    if (out.diagnostics && !out.diagnostics->empty()) {
      first = tonvel_testing::code_and_message(out.diagnostics->front());
    }
    throw std::runtime_error("the source does not compile: " + first + "\n" + source);
  }
  return *out.program;
}

std::string one_track(const std::string& body, const std::string& before, const std::string& name,
                      const std::string& instrument) {
  return "composition \"t\" {\n" + before + "\ninstrument " + name + ": " + instrument + " {\n" +
         body + "\n}\n}\n";
}

}  // namespace tonvel_interop::testing
