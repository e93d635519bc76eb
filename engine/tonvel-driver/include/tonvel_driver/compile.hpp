#pragma once
// The one place the tool, the language server and the C library call the
// compiler driver: one compile of a main module under the fixed evaluation
// limits, handed to every caller as one typed product, and the mixing graph
// of a program with graph problems joined into one text.
//
// The product shares what the compile made (program, graph, diagnostics,
// source texts and their line indexes, symbol index, loaded modules) with
// the session's cache: nothing is copied, and no document is written. The
// syntax tree's JSON is written only when a caller asks for it; a caller
// that changes the program (studio edits, another sample rate) changes a
// copy through edit_program.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_driver/module_source.hpp"
#include "tonvel_driver/source.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_driver {

// The driver's caches of one compiler session.
using Session = tonvel_compiler::Compiler;

// The limits every compile through the library runs under.
inline constexpr tonvel_semantics::Limits kCompileLimits{
    .max_notes = 1000000,
    .max_steps = 10000000,
    .max_list_len = 100000,
    .max_graph_nodes = 4096,
    .max_diagnostics = 200,
    .max_call_depth = 64,
    .max_import_depth = 16,
    .max_tracks = 256,
};

struct Compiled {
  // The compiler's output, shared with the session's cache: its program
  // (absent when evaluation produced none or a diagnostic is an error), the
  // mixing graph of that program at its own rate, the memory estimate, the
  // diagnostics, the symbol index, the loaded modules and the timings.
  tonvel_compiler::CompileOutput output;
  SourceList sources;

  const tonvel_ir::music::Program* program() const { return output.program.get(); }
  const std::vector<tonvel_ir::diag::Diagnostic>& diagnostics() const { return *output.diagnostics; }
  // The main module's syntax tree as pretty JSON, written now.
  std::string ast_json() const { return output.ast_json(); }
};

// Cannot fail: problems of the source are diagnostics. A fault inside the
// driver propagates to the caller.
Compiled compile(Session& session, std::string_view name, std::string_view source,
                 ModuleSource& modules, const std::optional<std::string>& composition);

// Replaces the product's program by a copy changed by `edit`; the session's
// cache keeps the program it compiled. The graph and the statistics of the
// compiled program no longer describe the new one and are dropped (see
// ensure_graph). Needs a program.
void edit_program(Compiled& compiled, const std::function<void(tonvel_ir::music::Program&)>& edit);

// Makes the product hold the mixing graph of its program at `sample_rate`,
// with its node count, build time and memory estimate: the compile's own
// graph when it is still that one, else a graph built now. On failure the
// graph diagnostics come back joined as by build_graph, and the product
// keeps no graph. Needs a program.
[[nodiscard]] std::expected<void, std::string> ensure_graph(Compiled& compiled, std::uint32_t sample_rate);

// The graph at `sample_rate`, or the graph diagnostics as "{code}: {message}"
// joined with "; ".
[[nodiscard]] std::expected<tonvel_ir::graph::DspGraph, std::string> build_graph(
    const tonvel_ir::music::Program& program, std::uint32_t sample_rate);

}  // namespace tonvel_driver
