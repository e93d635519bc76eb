#include "tonvel_driver/compile.hpp"

#include <fmt/format.h>

#include "tonvel_compiler/build_graph.hpp"

namespace tonvel_driver {

namespace {

tonvel_compiler::CompileOutput run(Session& session, std::string_view name, std::string_view source,
                                   ModuleSource& modules, const std::optional<std::string>& composition) {
  tonvel_compiler::CompileOptions options;
  options.composition = composition;
  options.limits = kCompileLimits;
  return session.compile(name, std::string(source), modules, options);
}

}  // namespace

Compiled compile(Session& session, std::string_view name, std::string_view source,
                 ModuleSource& modules, const std::optional<std::string>& composition) {
  tonvel_compiler::CompileOutput output = run(session, name, source, modules, composition);

  Compiled compiled;
  if (output.program) compiled.program = *output.program;
  if (output.diagnostics) compiled.diagnostics = *output.diagnostics;
  compiled.sources.reserve(output.sources.entries.size());
  for (const tonvel_compiler::SourceEntry& entry : output.sources.entries) {
    std::string display = entry.path;
    if (!entry.is_std && entry.path != name && !entry.path.ends_with(".tonvel")) {
      // Imports are reported by the file they stand for (src/lib/util.tonvel),
      // package modules included; a name that is no module name stays as is.
      if (std::optional<std::string> path = modules.module_path(entry.path)) display = std::move(*path);
    }
    compiled.sources.emplace_back(std::move(display), entry.text ? *entry.text : std::string());
  }
  compiled.ast_json = output.ast_json();
  compiled.lex_us = output.lex_us;
  compiled.parse_us = output.parse_us;
  compiled.sema_us = output.sema_us;
  compiled.cache_hit = output.cache_hit;
  return compiled;
}

std::vector<tonvel_ir::diag::Diagnostic> compile_diagnostics(Session& session, std::string_view name,
                                                             std::string_view source, ModuleSource& modules) {
  tonvel_compiler::CompileOutput output = run(session, name, source, modules, std::nullopt);
  if (!output.diagnostics) return {};
  return *output.diagnostics;
}

std::expected<tonvel_ir::graph::DspGraph, std::string> build_graph(const tonvel_ir::music::Program& program,
                                                                    std::uint32_t sample_rate) {
  tonvel_compiler::graph::GraphResult graph = tonvel_compiler::build_graph(program, sample_rate);
  if (graph) return std::move(*graph);
  std::string joined;
  for (const tonvel_ir::diag::Diagnostic& d : graph.error()) {
    if (!joined.empty()) joined += "; ";
    joined += fmt::format("{}: {}", d.code, d.message);
  }
  return std::unexpected(std::move(joined));
}

}  // namespace tonvel_driver
