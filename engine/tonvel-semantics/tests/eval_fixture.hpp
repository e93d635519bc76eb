#pragma once
// Evaluates Tonvel expressions for table-driven tests: a source with optional
// definitions, the expression bound to a top-level constant, the module set
// loaded with the standard modules, and the constant looked up.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/evaluator.hpp"
#include "exec/builder.hpp"
#include "instr/resolver.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/memory_loader.hpp"

namespace tonvel_semantics::testing {

// The top-level definitions of every loaded file, standard modules first so
// that a project definition takes the place of a standard one.
inline resolve::Globals collect_definitions(const modules::ModuleSet& set) {
  namespace ast = tonvel_parser::ast;
  resolve::Globals globals;
  std::vector<const modules::SourceFile*> order;
  for (const auto& f : set.files) {
    if (f.is_std) order.push_back(&f);
  }
  for (const auto& f : set.files) {
    if (!f.is_std) order.push_back(&f);
  }
  for (const auto* f : order) {
    for (const ast::Item& item : f->parsed->file.items) {
      eval::Global g;
      g.item = &item;
      g.file = f->id;
      g.is_std = f->is_std;
      std::string name;
      if (const auto* let = ast::get_if<ast::LetDecl>(&item)) {
        g.kind = eval::Global::Kind::Constant;
        name = let->name.name;
        g.name_span = let->name.span;
      } else if (const auto* fn = ast::get_if<ast::FnItem>(&item)) {
        g.kind = eval::Global::Kind::Function;
        name = fn->name.name;
        g.name_span = fn->name.span;
      } else if (const auto* pat = ast::get_if<ast::PatternItem>(&item)) {
        g.kind = eval::Global::Kind::Pattern;
        name = pat->name.name;
        g.name_span = pat->name.span;
      } else if (const auto* ins = ast::get_if<ast::InstrumentItem>(&item)) {
        g.kind = eval::Global::Kind::Instrument;
        name = ins->name.name;
        g.name_span = ins->name.span;
      } else {
        continue;
      }
      globals[name] = g;
    }
  }
  return globals;
}

// An evaluator, an instrument resolver and a composition builder over one
// entry source (plus the standard modules) and a registry, empty unless one
// is given. A parse diagnostic fails the test.
struct Session {
  std::shared_ptr<const modules::ModuleSet> set;
  std::shared_ptr<const tonvel_ir::registry::Registry> registry;
  std::unique_ptr<eval::Evaluator> evaluator;
  std::unique_ptr<instr::Resolver> resolver;
  std::unique_ptr<exec::Builder> composition;

  explicit Session(std::string source, Limits limits = {})
      : Session(std::move(source), std::make_shared<const tonvel_ir::registry::Registry>(),
                limits) {}

  Session(std::string source, std::shared_ptr<const tonvel_ir::registry::Registry> registry_in,
          Limits limits = {})
      : registry(std::move(registry_in)) {
    tonvel_testing::MemoryLoader loader;
    set = std::make_shared<const modules::ModuleSet>(
        modules::load_modules("main.tonvel", std::move(source), loader, 16));
    for (const auto& f : set->files) {
      for (const auto& d : f.parsed->diagnostics) {
        ADD_FAILURE() << f.name << ": unexpected parse diagnostic " << d.code << " " << d.message;
      }
    }
    evaluator = std::make_unique<eval::Evaluator>(*set, collect_definitions(*set), limits);
    resolver = std::make_unique<instr::Resolver>(*evaluator, *registry);
    composition = std::make_unique<exec::Builder>(*evaluator, *resolver);
  }

  eval::Evaluator& a() { return *evaluator; }
  instr::Resolver& instruments() { return *resolver; }
  exec::Builder& builder() { return *composition; }
  // The musical context evaluation reads (tempo, key, signatures).
  eval::MusicContext& music() { return composition->music; }

  // The value of a top-level constant, or nothing after a Stop.
  std::optional<value::Value> constant(const std::string& name) {
    auto v = evaluator->lookup(name, tonvel_ir::diag::Span{});
    if (!v) return std::nullopt;
    return *v;
  }

  const std::vector<tonvel_ir::diag::Diagnostic>& diagnostics() const {
    return evaluator->diagnostics();
  }
};

// The outcome of evaluating `expr` after `prelude`: the value's display text,
// or "CODE message" of the first diagnostic.
struct Outcome {
  std::optional<value::Value> value;
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;

  std::string text() const {
    if (!diagnostics.empty()) return tonvel_testing::code_and_message(diagnostics.front());
    if (value) return value->display();
    return "<stop without diagnostic>";
  }
};

inline Outcome evaluate(std::string_view expr, std::string_view prelude = "", Limits limits = {}) {
  Session s(std::string(prelude) + "\nconst probe = " + std::string(expr) + "\n", limits);
  Outcome out;
  out.value = s.constant("probe");
  out.diagnostics = s.diagnostics();
  return out;
}

}  // namespace tonvel_semantics::testing

namespace tonvel_semantics::eval {

// The evaluator's and the resolver's state that the interface keeps to
// itself, for the tests that check it is put back.
struct TestSeam {
  static const ScopeStack& scopes(const Evaluator& a) { return a.scopes_; }
  static bool& names_as_text(Evaluator& a) { return a.names_as_text_; }
  static uint32_t call_depth(const Evaluator& a) { return a.call_depth_; }
  static uint32_t nesting(const Evaluator& a) { return a.nesting_; }
  static const std::vector<std::string>& instrument_stack(const instr::Resolver& r) {
    return r.stack_;
  }
};

}  // namespace tonvel_semantics::eval
