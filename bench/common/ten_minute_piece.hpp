#pragma once
// The generated ten-minute composition (generated_sources.hpp) compiled
// once per benchmark program, and an asset provider that has nothing: the
// piece uses no assets.

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/generated_sources.hpp"
#include "tonvel_compiler/compiler.hpp"
#include "tonvel_runtime/plan/asset.hpp"

namespace tonvel_bench {

class NoAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view name) override {
    return std::unexpected(fmt::format("asset '{}' is missing from the project", name));
  }
};

struct Piece {
  std::shared_ptr<const tonvel_ir::music::Program> program;
  std::shared_ptr<const tonvel_ir::graph::DspGraph> graph;
};

// A composition compiled at 48 kHz; a compile error ends the benchmark.
inline Piece compiled_piece(const std::string& source) {
  tonvel_compiler::Compiler compiler;
  MapLoader no_modules;
  auto out = compiler.compile("main.tonvel", source, no_modules, {});
  if (!out.program || !out.graph) {
    for (const auto& d : *out.diagnostics) fmt::print(stderr, "{} {}\n", d.code, d.message);
    std::abort();
  }
  return Piece{out.program, out.graph};
}

// Compiled on first use.
inline const Piece& ten_minute_piece() {
  static const Piece compiled = compiled_piece(ten_minute_composition());
  return compiled;
}

}  // namespace tonvel_bench
