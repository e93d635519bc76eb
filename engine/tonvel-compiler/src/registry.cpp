#include "tonvel_compiler/registry.hpp"

#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_instruments/engine_registry.hpp"
#include "tonvel_instruments/patch/node_kinds.hpp"

namespace tonvel_compiler {
namespace {

tonvel_ir::registry::Registry build_registry() {
  tonvel_ir::registry::Registry r;
  r.engines = tonvel_instruments::instrument::engine_registry();
  r.effects = tonvel_dsp::effect::effect_registry();
  r.patch_nodes = tonvel_instruments::patch::patch_node_registry();
  return r;
}

}  // namespace

const tonvel_ir::registry::Registry& registry() {
  // A function-local static: initialised exactly once, with racing first
  // callers blocked until it is done, and never destroyed before exit.
  static const tonvel_ir::registry::Registry shared = build_registry();
  return shared;
}

}  // namespace tonvel_compiler
