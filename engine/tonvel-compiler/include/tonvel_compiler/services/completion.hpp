#pragma once
// One word proposed by completion.

#include <string>
#include <string_view>

namespace tonvel_compiler::services {

struct Completion {
  std::string label;      // shown, and matched against the typed prefix
  std::string_view kind;  // "keyword", "module", "engine", ... "constant"
  std::string detail;     // one line; may be empty
  std::string insert;     // the text to insert

  bool operator==(const Completion&) const = default;
};

}  // namespace tonvel_compiler::services
