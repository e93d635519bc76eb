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

  std::optional<tonvel_semantics::modules::Unreadable> unreadable(std::string_view name) override {
    if (auto it = unreadable_files.find(name); it != unreadable_files.end()) return it->second;
    return std::nullopt;
  }

  // Module texts by dotted name.
  Modules modules;
  // Modules that are there but cannot be read, by dotted name.
  std::map<std::string, tonvel_semantics::modules::Unreadable, std::less<>> unreadable_files;
  // Every name asked for, in order.
  std::vector<std::string> calls;
};

}  // namespace tonvel_testing
