/*
 * Derives the parts of a compile result that come from other parts: a source map of the loaded
 * files, the entry file's syntax tree as pretty JSON text, and summary counts plus a memory
 * estimate taken from the program's stats.
 */
#include "tonvel_compiler/compile_output.hpp"

#include "tonvel_compiler/memory_estimate.hpp"
#include "tonvel_parser/ast_json.hpp"

namespace tonvel_compiler {

SourceMap source_map_of(const tonvel_semantics::modules::ModuleSet& modules) {
  SourceMap map;
  map.entries.reserve(modules.files.size());
  for (const auto& file : modules.files) {
    map.entries.push_back(SourceEntry{file.name, file.source, file.lines, file.is_std});
  }
  return map;
}

// Gives "null" when there are no modules, no files, or the first (entry) file has no parse, and
// also when serialising throws.
std::string entry_ast_json(const tonvel_semantics::modules::ModuleSet* modules) {
  if (modules == nullptr || modules->files.empty() || !modules->files.front().parsed) return "null";
  try {
    return tonvel_parser::ast::file_json_text(modules->files.front().parsed->file,
                                              tonvel_base::JsonLayout::Pretty);
  } catch (const std::exception&) {
    // A writer that cannot finish the document gives no partial text.
    return "null";
  }
}

// With no program every count is zero and the estimate covers graph nodes only; call it after
// `nodes` is set so the estimate includes them.
void CompileOutput::refresh_stats() {
  const tonvel_ir::music::Program* p = program.get();
  events = p ? p->stats.notes : 0;
  tracks = p ? p->stats.tracks : 0;
  max_polyphony = p ? p->stats.max_polyphony : 0;
  estimated_memory_bytes = tonvel_compiler::estimated_memory_bytes(p, nodes);
}

}  // namespace tonvel_compiler
