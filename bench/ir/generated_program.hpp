#pragma once
// A large generated program for the program-model benchmarks.

#include <cstddef>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_ir::bench {

// `tracks` instrument tracks sharing `notes` notes: sixteenths on a 120 bpm
// map, pitches cycling over two octaves, every note numbered as the
// evaluator numbers them.
music::Program generated_program(std::size_t notes, std::size_t tracks);

}  // namespace tonvel_ir::bench
