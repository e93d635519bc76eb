#pragma once
// The description of the word, note or pitch class under the cursor.

#include <cstdint>
#include <string>

namespace tonvel_compiler::services {

struct Hover {
  std::string markdown;
  // The described token's byte range.
  std::uint32_t start = 0;
  std::uint32_t end = 0;

  bool operator==(const Hover&) const = default;
};

}  // namespace tonvel_compiler::services
