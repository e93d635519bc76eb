#pragma once
// Project modules served from memory, for tests that import them.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_semantics/modules.hpp"

namespace tonvel_compiler::testing {

class MapLoader : public tonvel_semantics::modules::SourceLoader {
 public:
  std::map<std::string, std::string, std::less<>> modules;
  std::optional<std::string> load(std::string_view name) override {
    auto it = modules.find(name);
    if (it == modules.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace tonvel_compiler::testing
