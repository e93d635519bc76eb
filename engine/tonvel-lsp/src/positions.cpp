/*
 * Turns byte spans into editor ranges of UTF-16 line and character positions through the line
 * index; a reversed span such as 10 to 4 becomes the empty range 10 to 10.
 */
#include "tonvel_lsp/positions.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tonvel_lsp {
namespace {

nlohmann::json position(std::pair<std::uint32_t, std::uint32_t> p) {
  return {{"line", p.first}, {"character", p.second}};
}

}  // namespace

nlohmann::json range(std::string_view text, const tonvel_ir::diag::LineIndex& lines, std::uint32_t start,
                     std::uint32_t end) {
  return {{"start", position(lines.utf16_position(text, start))},
          {"end", position(lines.utf16_position(text, std::max(start, end)))}};
}

}  // namespace tonvel_lsp
