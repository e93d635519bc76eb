/*
 * Runs a compilation end to end and memoises whole results. Each call moves onto a large stack,
 * loads and parses the files through the parse cache, then looks for an earlier output with the
 * same sources and options; a hit returns a copy with the stage times zeroed. On a miss it runs
 * semantic analysis, builds the mixing graph when a program came out, gathers diagnostics, timings
 * and counts into a CompileOutput, and appends it to a bounded least-recently-used list.
 */
#include "tonvel_compiler/compiler.hpp"

#include <chrono>
#include <string>
#include <vector>

#include "tonvel_base/hash.hpp"
#include "tonvel_compiler/big_stack.hpp"
#include "tonvel_compiler/graph/build_graph_with.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace tonvel_compiler {

using Clock = std::chrono::steady_clock;
using tonvel_ir::diag::Diagnostic;
using tonvel_semantics::modules::ModuleSet;
using tonvel_semantics::modules::SourceLoader;

namespace {

// Nanoseconds divided by 1000 keeps the fraction, so 2500 ns gives 2.5 microseconds.
double micros(Clock::duration d) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) /
         1e3;
}

// The name and text of every file, in load order, go into one hash.
std::uint64_t sources_key(const ModuleSet& modules) {
  std::vector<std::string_view> parts;
  parts.reserve(2 * modules.files.size());
  for (const auto& file : modules.files) {
    parts.push_back(file.name);
    parts.push_back(*file.source);
  }
  return tonvel_base::hash_of(parts);
}

}  // namespace

// A cached output is reused only when all four fields match.
bool CompileOptions::operator==(const CompileOptions& other) const {
  return composition == other.composition && sample_rate == other.sample_rate &&
         limits == other.limits && apply_mute_solo == other.apply_mute_solo;
}

CompileOutput Compiler::compile(std::string_view path, std::string text, SourceLoader& loader,
                                const CompileOptions& options) {
  return run(path, std::move(text), loader, options, registry());
}

// The lambda owns the moved text until run_here takes it; path, loader, options and registry are
// captured by reference and must outlive the call.
CompileOutput Compiler::run(std::string_view path, std::string text, SourceLoader& loader,
                            const CompileOptions& options,
                            const tonvel_ir::registry::Registry& registry) {
  return on_big_stack([&, text = std::move(text)]() mutable {
    return run_here(path, std::move(text), loader, options, registry);
  });
}

CompileOutput Compiler::run_here(std::string_view path, std::string text, SourceLoader& loader,
                                 const CompileOptions& options,
                                 const tonvel_ir::registry::Registry& registry) {
  const auto t0 = Clock::now();
  // Loading runs even for a cache hit, because both the key and the file comparison need the
  // loaded sources.
  CachedLoad loaded =
      parse_cache_.load(path, std::move(text), loader, options.limits.max_import_depth);
  auto modules = std::make_shared<const ModuleSet>(std::move(loaded.modules));

  const std::uint64_t key = sources_key(*modules);
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    // The key says the sources are probably equal; same_files says they are.
    if (it->key != key || !(it->options == options) ||
        !same_files(*it->output.modules, *modules)) {
      continue;
    }
    // Moving the hit to the back marks it most recently used; eviction takes from the front.
    outputs_.splice(outputs_.end(), outputs_, it);
    // The copy keeps the cached entry's modules and other shared data, not the ones just loaded,
    // which same_files showed to hold the same text.
    CompileOutput hit = outputs_.back().output;
    // A hit did no lexing, parsing, analysis or graph work, so those times are zero and every file
    // counts as cached; total_us still covers the load.
    hit.lex_us = hit.parse_us = hit.sema_us = hit.graph_us = 0.0;
    hit.cached_files = static_cast<std::uint32_t>(modules->files.size());
    hit.cache_hit = true;
    hit.total_us = micros(Clock::now() - t0);
    return hit;
  }

  const auto sema_start = Clock::now();
  auto analysis =
      tonvel_semantics::analyze(*modules, registry, options.composition, options.limits);
  const auto sema_end = Clock::now();

  auto diagnostics = std::move(analysis.diagnostics);
  std::shared_ptr<const tonvel_ir::graph::DspGraph> graph;
  const auto graph_start = Clock::now();
  if (analysis.program) {
    // A sample rate given in the options overrides the one the program's master declares.
    const std::uint32_t rate = options.sample_rate.value_or(analysis.program->master.sample_rate);
    auto built = graph::build_graph_with(*analysis.program, rate, registry, options.apply_mute_solo);
    if (built) {
      graph = std::make_shared<const tonvel_ir::graph::DspGraph>(std::move(*built));
    } else {
      // Graph errors join the analysis diagnostics, and the graph stays null.
      diagnostics.insert(diagnostics.end(), built.error().begin(), built.error().end());
    }
  }
  const auto graph_end = Clock::now();

  CompileOutput out;
  // The program is kept only when no diagnostic is an error, so a graph built despite analysis
  // errors can sit beside a null program.
  if (analysis.program && !tonvel_ir::diag::has_errors(diagnostics)) {
    out.program = std::make_shared<const tonvel_ir::music::Program>(std::move(*analysis.program));
  }
  out.graph = graph;
  out.sources = source_map_of(*modules);
  out.lex_us = micros(loaded.lex_time);
  out.parse_us = micros(loaded.parse_time);
  out.sema_us = micros(sema_end - sema_start);
  out.graph_us = micros(graph_end - graph_start);
  out.steps = analysis.steps;
  out.files = static_cast<std::uint32_t>(modules->files.size());
  out.cached_files = loaded.cached_files;
  out.nodes = graph ? static_cast<std::uint32_t>(graph->nodes.size()) : 0;
  out.cache_hit = false;
  // Runs after `nodes` is set because the memory estimate uses the node count.
  out.refresh_stats();
  out.diagnostics = std::make_shared<const std::vector<Diagnostic>>(std::move(diagnostics));
  out.index = std::make_shared<const tonvel_semantics::resolve::SymbolIndex>(std::move(analysis.index));
  out.modules = modules;
  out.has_composition = analysis.has_composition;
  out.total_us = micros(Clock::now() - t0);

  // At least one output is always kept, even when max_outputs_ is 0; with a limit of 3, a fourth
  // output evicts the least recently used.
  outputs_.push_back(CachedOutput{out, options, key});
  while (outputs_.size() > std::max<std::size_t>(max_outputs_, 1)) outputs_.pop_front();
  return out;
}

}  // namespace tonvel_compiler
