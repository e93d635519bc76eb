#pragma once
// One editor question about a source at a byte offset, answered as compact
// JSON: "completions", "hover", "definition", "references", "symbols" or
// "signature" (exact, case-sensitive). Any other kind, or a question without
// an answer, is null (or an empty array for the list kinds).

#include <cstdint>
#include <string>
#include <string_view>

#include "tonvel_compiler/services/services.hpp"
#include "tonvel_driver/module_source.hpp"

namespace tonvel_driver {

// `name` is the module's display name (the compile's, or "main.tonvel");
// `offset` must already lie within the source. `services` keeps the parsed
// modules and symbol index between the questions of one session.
std::string query(const tonvel_compiler::services::Services& services, std::string_view kind,
                  std::string_view source, std::uint32_t offset, ModuleSource& modules,
                  std::string_view name);

}  // namespace tonvel_driver
