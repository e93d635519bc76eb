/*
 * Checks that registry() joins the engine, effect and patch node catalogues, each equal to the
 * catalogue its own library returns, with fixed sizes and first entries, and that a lookup by
 * effect kind works. It also checks that every thread gets the one same object.
 */
#include "tonvel_compiler/registry.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_instruments/engine_registry.hpp"
#include "tonvel_instruments/patch/node_kinds.hpp"

namespace tonvel_compiler {
namespace {

TEST(SharedRegistry, HoldsTheThreeCataloguesInOrder) {
  const auto& r = registry();
  EXPECT_EQ(r.engines, tonvel_instruments::instrument::engine_registry());
  EXPECT_EQ(r.effects, tonvel_dsp::effect::effect_registry());
  EXPECT_EQ(r.patch_nodes, tonvel_instruments::patch::patch_node_registry());
  ASSERT_EQ(r.engines.size(), 16u);
  ASSERT_EQ(r.effects.size(), 18u);
  EXPECT_EQ(r.engines.front().model, "piano");
  EXPECT_EQ(r.effects.front().kind, "eq");
  EXPECT_NE(r.effect("limiter"), nullptr);
}

TEST(SharedRegistry, IsOneObjectForEveryThread) {
  std::vector<const tonvel_ir::registry::Registry*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // Each of the eight threads writes the address it sees into its own slot, so no two threads
  // write the same element. Joining before the checks makes those writes visible here.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &registry(); });
  for (auto& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, &registry());
}

}  // namespace
}  // namespace tonvel_compiler
