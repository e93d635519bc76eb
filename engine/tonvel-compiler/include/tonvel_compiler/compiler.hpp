#pragma once
// A compile session: turns an entry source file into a CompileOutput on the
// large-stack worker thread, keeping two caches between compiles. Parses are
// kept per file, so unchanged files (the standard modules above all) are
// parsed once per session; whole outputs are kept for the last few distinct
// compiles, so an unchanged compile skips analysis and graph building.
// One caller at a time: compile blocks until the job is done.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_compiler/compile_output.hpp"
#include "tonvel_compiler/parse_cache.hpp"
#include "tonvel_ir/registry.hpp"
#include "tonvel_semantics/limits.hpp"
#include "tonvel_semantics/modules.hpp"

namespace tonvel_compiler {

struct CompileOptions {
  // Title of the composition to compile; absent: the entry file's first.
  std::optional<std::string> composition;
  // Rate of the mixing graph; absent: the program's own.
  std::optional<std::uint32_t> sample_rate;
  tonvel_semantics::Limits limits;
  // Build the graph from the audible strips only.
  bool apply_mute_solo = false;

  // Field by field, every limit included.
  bool operator==(const CompileOptions& other) const;
};

struct CachedOutput {
  CompileOutput output;
  CompileOptions options;
  std::uint64_t key = 0;  // hash_of the paths and texts of the loaded files
};

class Compiler {
 public:
  // Whole outputs kept by default.
  static constexpr std::size_t kDefaultOutputs = 8;

  // Keeps the last `max_outputs` distinct outputs; 0 acts as 1.
  explicit Compiler(std::size_t max_outputs = kDefaultOutputs) : max_outputs_(max_outputs) {}

  // Compiles with the shared registry. Never fails for bad input: problems
  // are diagnostics of the output. An exception from inside the job (an
  // internal fault) reaches the caller; that compile is not cached.
  CompileOutput compile(std::string_view path, std::string text,
                        tonvel_semantics::modules::SourceLoader& loader,
                        const CompileOptions& options);

  // The same with an explicit registry, which must outlive the call.
  CompileOutput run(std::string_view path, std::string text,
                    tonvel_semantics::modules::SourceLoader& loader, const CompileOptions& options,
                    const tonvel_ir::registry::Registry& registry);

 private:
  // The tests look into the caches through this seam, and nothing else does.
  friend struct CompilerTestSeam;

  // Least recently used first.
  std::list<CachedOutput> outputs_;
  ParseCache parse_cache_;
  std::size_t max_outputs_;

  CompileOutput run_here(std::string_view path, std::string text,
                         tonvel_semantics::modules::SourceLoader& loader,
                         const CompileOptions& options,
                         const tonvel_ir::registry::Registry& registry);
};

}  // namespace tonvel_compiler
