#pragma once
// The process-wide registry of instrument engines, effects and patch-node
// kinds. Built once, on the first call, and never changed afterwards, so the
// compiler, the graph builder, the editor services and the runtime read it
// from any thread without locking.

#include "tonvel_ir/registry.hpp"

namespace tonvel_compiler {

// The shared registry: engines, then effects, then patch nodes, each in its
// catalogue's order. Concurrent first callers wait while one of them builds it.
const tonvel_ir::registry::Registry& registry();

}  // namespace tonvel_compiler
