// The documents the engine hands out, byte for byte against the golden files
// under fixtures/golden: key order, number text and layout are part of each
// document's contract. After a deliberate change, rewrite the goldens with
//   TONVEL_UPDATE_GOLDENS=1 build/dev/engine/tonvel-compiler/tonvel_compiler_tests --gtest_filter='GoldenDocuments.*'
// and review them with git diff.

#include <gtest/gtest.h>

#include <string>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_ir/graph/graph_json.hpp"
#include "tonvel_ir/music/program_json.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/golden.hpp"
#include "tonvel_testing/memory_loader.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_compiler {
namespace {

const std::string kGoldenFolder = TONVEL_FIXTURES "/golden/";

CompileOutput compile_small() {
  Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  return compiler.compile("main.tonvel", tonvel_testing::read_file(kGoldenFolder + "small.tonvel"), loader, {});
}

TEST(GoldenDocuments, ProgramOfASmallComposition) {
  const CompileOutput out = compile_small();
  ASSERT_TRUE(out.program) << ::testing::PrintToString(tonvel_testing::diagnostic_lines(*out.diagnostics));
  EXPECT_TRUE(tonvel_testing::matches_golden(tonvel_ir::music::program_json(*out.program),
                                             kGoldenFolder + "small.program.json"));
}

TEST(GoldenDocuments, GraphOfASmallComposition) {
  const CompileOutput out = compile_small();
  ASSERT_TRUE(out.graph) << ::testing::PrintToString(tonvel_testing::diagnostic_lines(*out.diagnostics));
  EXPECT_TRUE(tonvel_testing::matches_golden(tonvel_ir::graph::graph_json(*out.graph),
                                             kGoldenFolder + "small.graph.json"));
}

TEST(GoldenDocuments, Registry) {
  EXPECT_TRUE(tonvel_testing::matches_golden(registry().to_json(), kGoldenFolder + "registry.json"));
}

}  // namespace
}  // namespace tonvel_compiler
