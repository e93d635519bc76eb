#pragma once
// Project modules served from memory, for tests that compile sources with
// imports (or with none: an empty loader answers nothing). For test binaries
// that link tonvel_semantics.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_semantics/modules.hpp"

namespace tonvel_testing {

class MemoryLoader : public tonvel_semantics::modules::SourceLoader {
 public:
  using Modules = std::map<std::string, std::string, std::less<>>;

  MemoryLoader() = default;
  explicit MemoryLoader(Modules texts) : modules(std::move(texts)) {}

  std::optional<std::string> load(std::string_view name) override {
    calls.emplace_back(name);
    if (auto it = modules.find(name); it != modules.end()) return it->second;
    return std::nullopt;
  }

  // Module texts by dotted name.
  Modules modules;
  // Every name asked for, in order.
  std::vector<std::string> calls;
};

}  // namespace tonvel_testing
