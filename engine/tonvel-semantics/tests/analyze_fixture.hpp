#pragma once
// Module sets made from in-memory sources, and a small registry, for the
// tests of name resolution and of the analysis driver.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/registry.hpp"
#include "tonvel_semantics/analyze.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_semantics::testing {

// The entry `main.tonvel` with the standard modules and the given imports.
inline std::shared_ptr<const modules::ModuleSet> load(
    std::string entry, std::map<std::string, std::string, std::less<>> imports = {}) {
  tonvel_testing::MemoryLoader loader(std::move(imports));
  return std::make_shared<const modules::ModuleSet>(
      modules::load_modules("main.tonvel", std::move(entry), loader, 16));
}

// One engine (`synth`) and one patch-node kind (`osc`): enough for names to
// tell engines and node constructors from unknown words.
inline std::shared_ptr<const tonvel_ir::registry::Registry> small_registry() {
  auto r = std::make_shared<tonvel_ir::registry::Registry>();
  tonvel_ir::registry::EngineDesc synth;
  synth.model = "synth";
  r->engines.push_back(synth);
  tonvel_ir::registry::PatchNodeDesc osc;
  osc.kind = "osc";
  r->patch_nodes.push_back(osc);
  return r;
}

// The byte offset of the `nth` occurrence of `needle` in `text`.
inline uint32_t at(const std::string& text, std::string_view needle, int nth = 0) {
  size_t pos = text.find(needle);
  while (nth-- > 0 && pos != std::string::npos) pos = text.find(needle, pos + 1);
  EXPECT_NE(pos, std::string::npos) << needle;
  return static_cast<uint32_t>(pos);
}

}  // namespace tonvel_semantics::testing
