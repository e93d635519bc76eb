#pragma once
// The pages of the compiler inspector, in the order of its picker, and the
// artefacts the compiler session exports for them: each page's stored
// identifier, title and the artefact kind it exports. Also the rule that
// tells an artefact from the session's "nothing to give".

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/json_tree.hpp"

namespace tonvel_ui::core {

enum class CompilerArtefact { pipeline, ast, program, graph, diagram, tempo };

struct CompilerArtefactRow {
  CompilerArtefact artefact;
  // The stored identifier, also its id.
  std::string_view raw;
  // Shown translated.
  std::string_view title;
  // The artefact kind the page shows and exports; empty for the pages with
  // no artefact of their own.
  std::string_view export_kind;
};

inline constexpr std::array<CompilerArtefactRow, 6> kCompilerArtefacts{{
    {CompilerArtefact::pipeline, "pipeline", "Pipeline", ""},
    {CompilerArtefact::ast, "ast", "AST", "ast"},
    {CompilerArtefact::program, "program", "Musical IR", "program"},
    {CompilerArtefact::graph, "graph", "DSP IR", "graph"},
    {CompilerArtefact::diagram, "diagram", "Graph", "graph"},
    {CompilerArtefact::tempo, "tempo", "Tempo Map", ""},
}};

// The rows are in enum order, so a page's row is found by its value.
constexpr const CompilerArtefactRow& row(CompilerArtefact artefact) {
  return kCompilerArtefacts[static_cast<std::size_t>(artefact)];
}

// The page stored as exactly `raw`; none for any other text.
std::optional<CompilerArtefact> artefact_from_raw(std::string_view raw);

// The artefacts the inspector fetches after each good compile, in turn.
inline constexpr std::array<std::string_view, 3> kArtefactKinds{"ast", "program", "graph"};

// The message of a tree page with nothing to show.
std::string_view empty_tree_message(std::string_view kind);

// One answer of the session: its text, and its tree when the text is JSON.
struct FetchedArtefact {
  std::string text;
  std::optional<JSONTree> tree;
};

// An answer the session gives for a kind. None when it holds no artefact:
// an error document (an object with a string "error" member) or exactly
// "null". Text that is not JSON is kept without a tree, so that it can
// still be exported.
std::optional<FetchedArtefact> take_artefact(std::string answer);

// The name a save dialog suggests for a kind's export: "Nocturne.ast.json".
std::string artefact_file_name(std::string_view title, std::string_view kind);

}  // namespace tonvel_ui::core
