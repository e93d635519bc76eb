#pragma once
// The one place the flat interface (and the command-line tool and language
// server) calls the compiler driver: one compile of a main module under the
// fixed evaluation limits, handed back as an owned record, and the mixing
// graph of a program with graph problems joined into one text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_compiler/compiler.hpp"
#include "tonvel_driver/module_source.hpp"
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

// (display name, text) of one module the compile read; a diagnostic's span
// file number indexes the list.
using SourceList = std::vector<std::pair<std::string, std::string>>;

struct Compiled {
  // Copies: the caller may change them without touching the driver's cache.
  std::optional<tonvel_ir::music::Program> program;
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  SourceList sources;
  std::string ast_json;
  double lex_us = 0.0;
  double parse_us = 0.0;
  double sema_us = 0.0;
  bool cache_hit = false;
};

// Cannot fail: problems of the source are diagnostics. A fault inside the
// driver propagates to the export's guard.
Compiled compile(Session& session, std::string_view name, std::string_view source,
                 ModuleSource& modules, const std::optional<std::string>& composition);

// The same compile (default composition) when only its diagnostics are
// wanted: the program, the source texts and the syntax tree's JSON are not
// copied out, which on a large module costs more than the compile itself.
std::vector<tonvel_ir::diag::Diagnostic> compile_diagnostics(Session& session, std::string_view name,
                                                             std::string_view source, ModuleSource& modules);

// The graph at `sample_rate`, or the graph diagnostics as "{code}: {message}"
// joined with "; ".
std::expected<tonvel_ir::graph::DspGraph, std::string> build_graph(const tonvel_ir::music::Program& program,
                                                                    std::uint32_t sample_rate);

}  // namespace tonvel_driver
