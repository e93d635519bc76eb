#pragma once
// Byte spans of a document as the editor's Range objects.

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tonvel_ir/diag/line_index.hpp"

namespace tonvel_lsp {

// {"end": position, "start": position} of a byte span of `text` (indexed by
// `lines`); an end before the start is raised to the start.
nlohmann::json range(std::string_view text, const tonvel_ir::diag::LineIndex& lines, std::uint32_t start,
                     std::uint32_t end);

}  // namespace tonvel_lsp
