#pragma once
// Tonvel source compiled into a program and its mixing graph for the render
// tests, with no modules to import.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_compiler/build_graph.hpp"
#include "tonvel_compiler/compiler.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_render::testing {

struct Composed {
  std::shared_ptr<const tonvel_ir::music::Program> program;
  std::shared_ptr<const tonvel_ir::graph::DspGraph> graph;
};

// Fails the test on any diagnostic.
inline Composed compose(const std::string& source) {
  tonvel_compiler::Compiler compiler;
  tonvel_testing::MemoryLoader loader;
  auto out = compiler.compile("main.tonvel", source, loader, {});
  for (const auto& d : *out.diagnostics) ADD_FAILURE() << d.code << " " << d.message;
  return {out.program, out.graph};
}

}  // namespace tonvel_render::testing
