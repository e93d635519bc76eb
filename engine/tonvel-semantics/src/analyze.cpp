// The analysis driver: from a loaded module set to a program, the sorted
// diagnostics and the symbol index.

#include "tonvel_semantics/analyze.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "eval/evaluator.hpp"
#include "exec/builder.hpp"
#include "exec/run.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics {

namespace ast = tonvel_parser::ast;
using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;

namespace {

// The composition asked for: the first of the entry file, or the first
// whose title is exactly `title`. Nothing and S2010 when no title matches.
const ast::CompositionItem* choose(eval::Evaluator& a,
                                   const std::vector<const ast::CompositionItem*>& comps,
                                   const std::optional<std::string>& title) {
  if (!title) return comps.empty() ? nullptr : comps.front();
  for (const auto* c : comps) {
    if (c->title.value == *title) return c;
  }
  std::string titles;
  for (const auto* c : comps) {
    if (!titles.empty()) titles += ", ";
    titles += fmt::format("\"{}\"", c->title.value);
  }
  a.report(tonvel_ir::diag::with_suggestion(
      Diagnostic::error("S2010", Span{0, 0, 0},
                        fmt::format("no composition is titled \"{}\"", *title)),
      fmt::format("compositions in this file: {}", titles.empty() ? "none" : titles)));
  return nullptr;
}

// Constants and instruments of the project that the composition did not
// reach are still evaluated, so that their errors show. A constant
// evaluated before comes from the evaluator's cache and reports nothing new.
void check_unused(eval::Evaluator& a, instr::Resolver& instruments,
                  const modules::ModuleSet& modules) {
  for (const modules::SourceFile& f : modules.files) {
    if (f.is_std) continue;
    for (const ast::Item& item : f.parsed->file.items) {
      // Only the diagnostics are wanted here, not the values.
      if (const auto* let = ast::get_if<ast::LetDecl>(&item)) {
        (void)a.lookup(let->name.name, let->name.span);
      } else if (const auto* ins = ast::get_if<ast::InstrumentItem>(&item)) {
        (void)instruments.resolve(ins->name);
      }
    }
  }
}

// Stable sort by position and code, then one diagnostic per code and span:
// the first of a run (the one reported first) stays.
void sort_and_dedupe(std::vector<Diagnostic>& list) {
  auto key = [](const Diagnostic& d) {
    return std::tie(d.span.file, d.span.start, d.span.end, d.code);
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const Diagnostic& x, const Diagnostic& y) { return key(x) < key(y); });
  auto last = std::unique(list.begin(), list.end(), [&](const Diagnostic& x, const Diagnostic& y) {
    return key(x) == key(y);
  });
  list.erase(last, list.end());
}

}  // namespace

Analysis analyze(const modules::ModuleSet& modules, const tonvel_ir::registry::Registry& registry,
                 const std::optional<std::string>& composition, const Limits& limits) {
  Analysis out;
  for (const modules::SourceFile& f : modules.files) {
    out.diagnostics.insert(out.diagnostics.end(), f.parsed->diagnostics.begin(),
                           f.parsed->diagnostics.end());
  }
  out.diagnostics.insert(out.diagnostics.end(), modules.diagnostics.begin(),
                         modules.diagnostics.end());
  // A syntax or loading error would make every later name check a guess.
  const bool blocked = tonvel_ir::diag::has_errors(out.diagnostics);

  resolve::Globals globals = collect_globals(modules, out.diagnostics);
  resolve::Resolution names = resolve::resolve(modules, registry, globals, limits.max_diagnostics);
  out.index = std::move(names.index);
  eval::Evaluator a(modules, std::move(globals), limits);
  instr::Resolver instruments(a, registry);
  // Unused definitions are checked in the context the composition left.
  exec::Builder builder(a, instruments);

  std::vector<const ast::CompositionItem*> comps;
  if (!modules.files.empty()) {
    for (const ast::Item& item : modules.files.front().parsed->file.items) {
      if (const auto* c = ast::get_if<ast::CompositionItem>(&item)) comps.push_back(c);
    }
  }
  out.has_composition = !comps.empty();

  std::optional<tonvel_ir::music::Program> candidate;
  if (!blocked && names.stopped) {
    // Resolution passed max_diagnostics: the analysis ends with its Q6008.
    out.diagnostics.insert(out.diagnostics.end(), names.diagnostics.begin(), names.diagnostics.end());
  } else if (!blocked) {
    // The evaluator's list goes on from resolution's, so that the two
    // together keep at most max_diagnostics.
    a.carry(std::move(names.diagnostics));
    if (const ast::CompositionItem* chosen = choose(a, comps, composition)) {
      candidate = exec::run_composition(builder, *chosen);
    }
    check_unused(a, instruments, modules);
    const std::vector<Diagnostic> found = a.take_diagnostics();
    out.diagnostics.insert(out.diagnostics.end(), found.begin(), found.end());
  }

  sort_and_dedupe(out.diagnostics);
  if (!tonvel_ir::diag::has_errors(out.diagnostics)) out.program = std::move(candidate);
  out.steps = a.steps();
  return out;
}

resolve::SymbolIndex index_symbols(const modules::ModuleSet& modules,
                                   const tonvel_ir::registry::Registry& registry) {
  std::vector<Diagnostic> scratch;
  resolve::Globals globals = collect_globals(modules, scratch);
  // The diagnostics are dropped, so none is worth a did-you-mean search.
  return resolve::resolve(modules, registry, globals, 0).index;
}

}  // namespace tonvel_semantics
