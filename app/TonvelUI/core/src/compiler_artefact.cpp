/*
 * Small helpers around compiler artefacts. They map an artefact's raw name to its enum, choose the
 * message shown when a tree is empty, turn a fetched JSON answer into raw text plus a parsed tree,
 * and suggest a file name for saving.
 */
#include "tonvel_ui/core/compiler_artefact.hpp"

#include <memory>

#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

// A linear scan of the artefact table. An unknown name gives none.
std::optional<CompilerArtefact> artefact_from_raw(std::string_view raw) {
  for (const auto& r : kCompilerArtefacts) {
    if (r.raw == raw) return r.artefact;
  }
  return std::nullopt;
}

// Every kind other than "ast" gets the compile message.
std::string_view empty_tree_message(std::string_view kind) {
  // The syntax tree exists once the source parses; the program and graph
  // only after a compile without errors.
  if (kind == "ast") return "The source has not been parsed yet.";
  return "Compile the composition without errors first.";
}

// The literal answer "null" means there is nothing. Text that does not parse is kept raw, with no
// tree. An object with a string "error" member counts as nothing.
std::optional<FetchedArtefact> take_artefact(std::string answer) {
  if (answer == "null") return std::nullopt;
  auto parsed = tonvel_base::JsonDocument::parse(std::string_view(answer));
  if (!parsed) return FetchedArtefact{std::move(answer), std::nullopt};
  const auto root = parsed->root();
  if (root.kind() == tonvel_base::JsonKind::Object) {
    for (const auto member : root.children()) {
      if (member.key() == "error" && member.kind() == tonvel_base::JsonKind::String) return std::nullopt;
    }
  }
  // The size is taken here because `answer` is moved in the next statement.
  const auto bytes = static_cast<std::int64_t>(answer.size());
  return FetchedArtefact{std::move(answer),
                         JSONTree(std::make_shared<const tonvel_base::JsonDocument>(std::move(*parsed)), bytes)};
}

// Title "Song" with kind "ast" gives the stem "Song.ast", which is passed on with extension
// "json".
std::string artefact_file_name(std::string_view title, std::string_view kind) {
  std::string stem(title);
  stem += '.';
  stem += kind;
  return suggested_file_name(stem, "json");
}

}  // namespace tonvel_ui::core
