/*
 * Reads the action word that a documentation example's launch control names, and finds the first
 * code block whose info string parses as a launch tag.
 */
#include "tonvel_ui/core/documentation/doc_launch_action.hpp"

#include <array>
#include <utility>

namespace tonvel_ui::core {

// The match is exact and case-sensitive. Any other word gives none.
std::optional<DocLaunchAction> doc_launch_action(std::string_view value) {
  static constexpr std::array<std::pair<std::string_view, DocLaunchAction>, 3> kActions{{
      {"run", DocLaunchAction::run},
      {"listen", DocLaunchAction::listen},
      {"open", DocLaunchAction::open},
  }};
  for (const auto& [name, action] : kActions) {
    if (value == name) return action;
  }
  return std::nullopt;
}

// Returns the index of the first code block whose tag parses. Blocks that are not code, and later
// examples, are ignored.
std::optional<DocLaunchExample> doc_launch_example(const std::vector<MarkdownBlock>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind != MarkdownBlock::Kind::code) continue;
    if (auto tag = DocCodeTag::parse(blocks[i].info)) return DocLaunchExample{i, std::move(*tag)};
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core
