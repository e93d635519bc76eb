#pragma once
// What the engine's tests share: programs whose instruments sound a
// constant, so that every output frame shows the gains applied to it, and
// audio pulled from the processor as a device callback pulls it.

#include <cstddef>
#include <vector>

#include "support/fixture.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::testing {

// Prepares `program` with instruments that each sound `level` on both
// channels all the time.
engine::ProgramPtr constant_program(const Program& program, float level);
// One such track ("GrandPiano", number 0) and nothing else.
engine::ProgramPtr constant_program(float level);

// The engine's settings at the tests' rate.
engine::EngineConfig test_config();

struct Block {
  std::vector<float> left;
  std::vector<float> right;
};

// One `process` call of `frames` frames.
Block pull(engine::Processor& processor, std::size_t frames);

}  // namespace tonvel_runtime::testing
