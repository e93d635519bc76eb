/*
 * Compiles a document through the session, then lists every source the compile read under its
 * display name. It lets the caller change the compiled program or build its DSP graph later.
 * edit_program replaces the program with an edited copy and drops the graph. ensure_graph then
 * rebuilds the graph at whatever sample rate is next asked for, and keeps an existing graph only
 * when its rate matches. build_graph merges the compiler's diagnostics into one error string.
 */
#include "tonvel_driver/compile.hpp"

#include <chrono>

#include <fmt/format.h>

#include "tonvel_compiler/build_graph.hpp"

namespace tonvel_driver {

Compiled compile(Session& session, std::string_view name, std::string_view source,
                 ModuleSource& modules, const std::optional<std::string>& composition) {
  tonvel_compiler::CompileOptions options;
  options.composition = composition;
  options.limits = kCompileLimits;
  // The source list starts empty and is filled in the order of the compile's source entries, so a
  // diagnostic's span file number indexes it.
  Compiled compiled{session.compile(name, std::string(source), modules, options), {}};
  compiled.sources.reserve(compiled.output.sources.entries.size());
  for (const tonvel_compiler::SourceEntry& entry : compiled.output.sources.entries) {
    // Each Source shares the entry's text and line index rather than reading or indexing the
    // module again.
    compiled.sources.push_back(Source{modules.display_name(entry.path, name), entry.text, entry.lines});
  }
  return compiled;
}

void edit_program(Compiled& compiled, const std::function<void(tonvel_ir::music::Program&)>& edit) {
  // The edit goes to a copy, so anyone still holding the old shared program keeps seeing it
  // unedited.
  auto program = std::make_shared<tonvel_ir::music::Program>(*compiled.output.program);
  edit(*program);
  tonvel_compiler::CompileOutput& output = compiled.output;
  output.program = std::move(program);
  // The graph, its node count and its build time belong to the old program; ensure_graph rebuilds
  // them on demand.
  output.graph.reset();
  output.nodes = 0;
  output.graph_us = 0.0;
  output.refresh_stats();
}

std::expected<void, std::string> ensure_graph(Compiled& compiled, std::uint32_t sample_rate) {
  tonvel_compiler::CompileOutput& output = compiled.output;
  // A graph is reused only at the same rate: one built at 48000 is rebuilt when 44100 is asked
  // for.
  if (output.graph && output.graph->sample_rate == sample_rate) return {};
  const auto start = std::chrono::steady_clock::now();
  std::expected<tonvel_ir::graph::DspGraph, std::string> graph = build_graph(*output.program, sample_rate);
  // The build time is recorded even when the build fails.
  output.graph_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (!graph) {
    // After a failed build no graph is kept, so a graph made at another rate never outlives a
    // failed rebuild.
    output.graph.reset();
    output.nodes = 0;
    return std::unexpected(std::move(graph.error()));
  }
  output.graph = std::make_shared<const tonvel_ir::graph::DspGraph>(std::move(*graph));
  output.nodes = static_cast<std::uint32_t>(output.graph->nodes.size());
  output.refresh_stats();
  return {};
}

std::expected<tonvel_ir::graph::DspGraph, std::string> build_graph(const tonvel_ir::music::Program& program,
                                                                    std::uint32_t sample_rate) {
  tonvel_compiler::graph::GraphResult graph = tonvel_compiler::build_graph(program, sample_rate);
  if (graph) return std::move(*graph);
  std::string joined;
  for (const tonvel_ir::diag::Diagnostic& d : graph.error()) {
    // Each diagnostic becomes "code: message", and the pieces are joined with "; ".
    if (!joined.empty()) joined += "; ";
    joined += fmt::format("{}: {}", d.code, d.message);
  }
  return std::unexpected(std::move(joined));
}

}  // namespace tonvel_driver
