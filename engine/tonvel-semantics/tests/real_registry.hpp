#pragma once
// The real registry of the engines, effects and patch nodes, for tests that
// run against the catalogues the product ships.

#include <memory>

#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_instruments/engine_registry.hpp"
#include "tonvel_instruments/patch/node_kinds.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_semantics::testing {

inline std::shared_ptr<const tonvel_ir::registry::Registry> real_registry() {
  static const auto r = [] {
    tonvel_ir::registry::Registry x;
    x.engines = tonvel_instruments::instrument::engine_registry();
    x.effects = tonvel_dsp::effect::effect_registry();
    x.patch_nodes = tonvel_instruments::patch::patch_node_registry();
    return std::make_shared<const tonvel_ir::registry::Registry>(std::move(x));
  }();
  return r;
}

}  // namespace tonvel_semantics::testing
