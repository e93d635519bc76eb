#pragma once
// The signature of the call around the cursor and which of its parameters
// the cursor is in.

#include <cstdint>
#include <string>
#include <vector>

namespace tonvel_compiler::services {

struct ParameterInfo {
  std::string label;  // as shown in the signature line
  std::string doc;

  bool operator==(const ParameterInfo&) const = default;
};

struct SignatureHelp {
  std::string label;
  std::string doc;
  std::vector<ParameterInfo> parameters;
  // May reach or pass the parameter count when more arguments are written
  // than declared.
  std::uint32_t active_parameter = 0;

  bool operator==(const SignatureHelp&) const = default;
};

}  // namespace tonvel_compiler::services
