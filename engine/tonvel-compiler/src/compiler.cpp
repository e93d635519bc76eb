#include "tonvel_compiler/compiler.hpp"

#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "memory_estimate.hpp"
#include "tonvel_compiler/big_stack.hpp"
#include "tonvel_compiler/graph/build_graph_with.hpp"
#include "tonvel_compiler/hash.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace tonvel_compiler {

using Clock = std::chrono::steady_clock;
using tonvel_ir::diag::Diagnostic;
using tonvel_parser::parser::Parsed;
using tonvel_semantics::modules::ModuleSet;
using tonvel_semantics::modules::SourceLoader;

namespace {

double micros(Clock::duration d) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) /
         1e3;
}

// The cache key says the sources are probably equal; this says they are.
bool same_sources(const CompileOutput& output, const ModuleSet& modules) {
  const auto& entries = output.sources.entries;
  if (entries.size() != modules.files.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& file = modules.files[i];
    if (entries[i].path != file.name || *entries[i].text != *file.source) return false;
  }
  return true;
}

std::uint64_t sources_key(const ModuleSet& modules) {
  std::vector<std::string_view> parts;
  parts.reserve(2 * modules.files.size());
  for (const auto& file : modules.files) {
    parts.push_back(file.name);
    parts.push_back(*file.source);
  }
  return hash_of(parts);
}

}  // namespace

bool CompileOptions::operator==(const CompileOptions& other) const {
  return composition == other.composition && sample_rate == other.sample_rate &&
         limits == other.limits && apply_mute_solo == other.apply_mute_solo;
}

CompileOutput Compiler::compile(std::string_view path, std::string text, SourceLoader& loader,
                                const CompileOptions& options) {
  return run(path, std::move(text), loader, options, registry());
}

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
  std::vector<std::uint64_t> job_keys;
  Clock::duration lex_time{0};
  Clock::duration parse_time{0};
  std::uint32_t cached_files = 0;

  auto parse = [&](std::string_view file_path, std::uint32_t file_id,
                   std::string_view file_text) -> std::shared_ptr<const Parsed> {
    const std::string id_text = std::to_string(file_id);
    const std::uint64_t key = hash_of({file_path, id_text, file_text});
    job_keys.push_back(key);
    if (auto it = parse_cache_.find(key); it != parse_cache_.end()) {
      const ParseEntry& e = it->second;
      if (e.path == file_path && e.file_id == file_id && *e.text == file_text) {
        ++cached_files;
        return e.parsed;
      }
    }
    // No entry, or another file under the same key: parse and replace.
    auto timed = tonvel_parser::parser::parse_timed(file_text, file_id);
    lex_time += timed.lex_time;
    parse_time += timed.parse_time;
    auto parsed = std::make_shared<const Parsed>(std::move(timed.parsed));
    parse_cache_.insert_or_assign(
        key, ParseEntry{std::string(file_path), std::make_shared<const std::string>(file_text),
                        file_id, parsed});
    return parsed;
  };
  auto modules = std::make_shared<const ModuleSet>(tonvel_semantics::modules::load_modules_with(
      path, std::move(text), loader, options.limits.max_import_depth, parse));

  if (parse_cache_.size() > kParseCacheLimit) {
    std::unordered_set<std::uint64_t> used(job_keys.begin(), job_keys.end());
    std::erase_if(parse_cache_, [&](const auto& kv) { return !used.contains(kv.first); });
  }

  const std::uint64_t key = sources_key(*modules);
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    if (it->key != key || !(it->options == options) || !same_sources(it->output, *modules)) {
      continue;
    }
    outputs_.splice(outputs_.end(), outputs_, it);
    CompileOutput hit = outputs_.back().output;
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
    const std::uint32_t rate = options.sample_rate.value_or(analysis.program->master.sample_rate);
    auto built = graph::build_graph_with(*analysis.program, rate, registry, options.apply_mute_solo);
    if (built) {
      graph = std::make_shared<const tonvel_ir::graph::DspGraph>(std::move(*built));
    } else {
      diagnostics.insert(diagnostics.end(), built.error().begin(), built.error().end());
    }
  }
  const auto graph_end = Clock::now();

  CompileOutput out;
  if (analysis.program && !tonvel_ir::diag::has_errors(diagnostics)) {
    out.program = std::make_shared<const tonvel_ir::music::Program>(std::move(*analysis.program));
  }
  out.graph = graph;
  out.sources = source_map_of(*modules);
  out.lex_us = micros(lex_time);
  out.parse_us = micros(parse_time);
  out.sema_us = micros(sema_end - sema_start);
  out.graph_us = micros(graph_end - graph_start);
  if (out.program) {
    out.events = out.program->stats.notes;
    out.tracks = out.program->stats.tracks;
    out.max_polyphony = out.program->stats.max_polyphony;
  }
  out.steps = analysis.steps;
  out.files = static_cast<std::uint32_t>(modules->files.size());
  out.cached_files = cached_files;
  out.nodes = graph ? static_cast<std::uint32_t>(graph->nodes.size()) : 0;
  out.cache_hit = false;
  out.estimated_memory_bytes = estimated_memory_bytes(out.program.get(), out.nodes);
  out.diagnostics = std::make_shared<const std::vector<Diagnostic>>(std::move(diagnostics));
  out.index = std::make_shared<const tonvel_semantics::resolve::SymbolIndex>(std::move(analysis.index));
  out.modules = modules;
  out.has_composition = analysis.has_composition;
  out.total_us = micros(Clock::now() - t0);

  outputs_.push_back(CachedOutput{out, options, key});
  while (outputs_.size() > std::max<std::size_t>(max_outputs_, 1)) outputs_.pop_front();
  return out;
}

}  // namespace tonvel_compiler
