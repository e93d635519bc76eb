// Nodes rendered on several threads, block by block, with the program's own
// block start (events and lanes handed out by the rendering thread): the
// mix is the same bit for bit as on one thread.

#include "tonvel_runtime/plan/node_threads.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/fixture.hpp"
#include "tonvel_runtime/plan/factory.hpp"

namespace tonvel_runtime::testing {
namespace {

using tonvel_runtime::plan::NodeThreads;
using tonvel_runtime::shared::Shared;

// Two tracks into a bus and the master, a lane on a track's gain, one on a
// bus's gain and one on an effect's parameter.
const char* const kSwells = R"(composition "Swells" {
    tempo 150bpm
    bus hall {
        effects { reverb }
        automate gain { 0: -20dB, 1: 0dB exp, 2: -6dB }
    }
    instrument pad: SynthPad {
        effects { filter(cutoff: 2000Hz) }
        send hall -6dB
        automate gain { 0: -12dB, 1: 0dB }
        automate filter.cutoff { 0: 400Hz, 1: 6000Hz exp, 2: 900Hz }
        play [C4, E4, G4] duration 1
        play [D4, F4, A4] duration 1
    }
    instrument bass: FingerBass {
        play C2 duration 1/4
        play G2 duration 1/4
        play C2 duration 1/2
    }
}
)";

constexpr std::uint64_t kFrames = kRate * 2;

Recording rendered(const Compiled& c, unsigned threads) {
  plan::RegistryFactory factory;
  MapAssets assets;
  PreparedProgram program = prepare_or_fail(*c.program, *c.graph, factory, assets);
  std::unique_ptr<NodeThreads> node_threads;
  if (threads > 1) {
    node_threads = std::make_unique<NodeThreads>(program, threads);
    program.node_threads = node_threads.get();
  }
  Shared shared(kRate);
  return render_all(program, shared, kFrames);
}

TEST(NodeThreads, BlockByBlockTheMixIsTheSameOnAnyNumberOfThreads) {
  const Compiled c = compile(kSwells);
  ASSERT_TRUE(c.program && c.graph);
  const Recording one = rendered(c, 1);
  ASSERT_EQ(one.left.size(), kFrames);
  for (unsigned threads : {2u, 4u}) {
    const Recording many = rendered(c, threads);
    EXPECT_EQ(many.left, one.left) << threads << " threads";
    EXPECT_EQ(many.right, one.right) << threads << " threads";
  }
}

}  // namespace
}  // namespace tonvel_runtime::testing
