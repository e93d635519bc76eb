#pragma once
// What one compile hands back: the loaded sources, the diagnostics, the
// program and its mixing graph when they could be made, the symbol index
// for the editor services, and timings and statistics. Every large part is
// shared and immutable, so copies are cheap and may go to other threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/diag/line_index.hpp"
#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_semantics/resolve/symbol_index.hpp"

namespace tonvel_compiler {

struct SourceEntry {
  std::string path;
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const tonvel_ir::diag::LineIndex> lines;
  bool is_std = false;
};

// One entry per loaded file, in file-id order.
struct SourceMap {
  std::vector<SourceEntry> entries;
};

// The entries of a loaded module set; texts and line indexes are shared.
SourceMap source_map_of(const tonvel_semantics::modules::ModuleSet& modules);

// The syntax tree of the entry file (file 0) of `modules` as pretty JSON,
// two spaces per level; "null" without modules, without a parsed entry file
// or when the writer cannot finish.
std::string entry_ast_json(const tonvel_semantics::modules::ModuleSet* modules);

struct CompileOutput {
  SourceMap sources;
  // Microseconds. Lexing and parsing count only files the parse cache did
  // not serve.
  double lex_us = 0.0;
  double parse_us = 0.0;
  double sema_us = 0.0;
  double graph_us = 0.0;
  double total_us = 0.0;
  std::uint64_t events = 0;  // the program's notes
  std::uint64_t steps = 0;   // evaluation steps used
  std::uint64_t estimated_memory_bytes = 0;
  std::uint32_t files = 0;
  std::uint32_t cached_files = 0;
  std::uint32_t max_polyphony = 0;
  std::uint32_t tracks = 0;
  std::uint32_t nodes = 0;  // of the mixing graph
  bool cache_hit = false;
  // Analysis diagnostics, then graph diagnostics.
  std::shared_ptr<const std::vector<tonvel_ir::diag::Diagnostic>> diagnostics;
  std::shared_ptr<const tonvel_semantics::resolve::SymbolIndex> index;
  std::shared_ptr<const tonvel_semantics::modules::ModuleSet> modules;
  // Present only when no diagnostic is an error.
  std::shared_ptr<const tonvel_ir::music::Program> program;
  std::shared_ptr<const tonvel_ir::graph::DspGraph> graph;
  bool has_composition = false;

  // The syntax tree of the entry file as pretty JSON (two spaces per
  // level), even when the file has errors; "null" when there is no file.
  // Written at each call and kept nowhere: on a large file the document is
  // a hundred times the source and takes longer to write than the compile.
  std::string ast_json() const { return entry_ast_json(modules.get()); }

  // Takes the figures that follow from the program and the graph's node
  // count (events, tracks, polyphony, estimated memory) anew; all but the
  // graph's share are zero without a program. Called whenever either
  // changes, so the figures are worked out in one place.
  void refresh_stats();
};

}  // namespace tonvel_compiler
