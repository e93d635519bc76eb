#pragma once
// Compiles small Tonvel compositions for the interchange tests: the real
// compiler with the standard modules and no project modules.

#include <string>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::testing {

// The program of `source`; throws std::runtime_error with the first
// diagnostic when the source does not compile.
tonvel_ir::music::Program compile_program(const std::string& source);

// `composition "<title>" { <before> instrument <name>: <instrument> { <body> } }`
std::string one_track(const std::string& body, const std::string& before = "",
                      const std::string& name = "lead", const std::string& instrument = "GrandPiano");

}  // namespace tonvel_interop::testing
