#pragma once
// One editor question answered as compact JSON, the answer of
// tonvel_compiler_query: "completions", "hover", "definition", "references",
// "symbols" or "signature" (exact, case-sensitive). Any other kind, or a
// question without an answer, is null (an empty array for the list kinds).

#include <cstdint>
#include <string>
#include <string_view>

#include "tonvel_driver/query.hpp"

namespace tonvel_ffi::compiler {

std::string query_json(const tonvel_driver::EditorQuery& query, std::string_view kind, std::uint32_t offset);

}  // namespace tonvel_ffi::compiler
