/*
 * Builds test programs whose instruments sound a fixed level, the engine settings at kRate, and
 * one pulled block of audio. constant_program prepares through a TestFactory and an empty
 * MapAssets. pull hands freshly zeroed vectors to one process call.
 */
#include "support/engine_rig.hpp"

namespace tonvel_runtime::testing {

engine::ProgramPtr constant_program(const Program& program, float level) {
  TestFactory factory;
  factory.level = level;
  MapAssets assets;
  return std::make_unique<PreparedProgram>(
      prepare_or_fail(program, graph_of(program), factory, assets));
}

engine::ProgramPtr constant_program(float level) {
  return constant_program(program_with({"GrandPiano"}), level);
}

engine::EngineConfig test_config() {
  engine::EngineConfig c;
  c.sample_rate = kRate;
  return c;
}

Block pull(engine::Processor& processor, std::size_t frames) {
  Block b{std::vector<float>(frames), std::vector<float>(frames)};
  processor.process(b.left, b.right);
  return b;
}

}  // namespace tonvel_runtime::testing
