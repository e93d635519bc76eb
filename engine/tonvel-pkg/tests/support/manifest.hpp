#pragma once
// The package.json text the package manager's tests lay out.

#include <string>
#include <string_view>

namespace tonvel_pkg::testing {

// A package.json of that name and version with the given dependencies
// object text.
inline std::string manifest_json(std::string_view name, std::string_view version,
                                 std::string_view dependencies = "{}") {
  return "{\"name\": \"" + std::string(name) + "\", \"version\": \"" + std::string(version) +
         "\", \"license\": \"MIT\", \"dependencies\": " + std::string(dependencies) + "}";
}

}  // namespace tonvel_pkg::testing
