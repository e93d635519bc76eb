#pragma once
// The working state of one resolution walk (see resolve/resolve.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eval/suggest.hpp"
#include "tonvel_base/string_map.hpp"
#include "tonvel_semantics/resolve/resolve.hpp"

namespace tonvel_semantics::resolve {

namespace ast = tonvel_parser::ast;
using tonvel_ir::diag::Diagnostic;

class Resolver {
 public:
  Resolver(const tonvel_ir::registry::Registry& registry, const Globals& globals, uint64_t max_diagnostics)
      : registry_(registry), globals_(globals), max_diagnostics_(max_diagnostics) {}

  Resolution run(const modules::ModuleSet& modules);

 private:
  using ScopeMap = tonvel_base::StringMap<uint32_t>;

  // ---- Items and statements (resolver.cpp) ----
  void top_level_defs();
  void item(const ast::Item& it);
  void callable(const ast::Item& it, std::string_view name,
                const ast::NodeList<ast::Param>& params, const ast::Block& body);
  void repeated_param(const ast::NodeList<ast::Param>& params, size_t i);
  void instrument(const ast::InstrumentItem& ins);
  void graph(const ast::GraphMember& g);
  void composition(const ast::CompositionItem& comp);
  void block(const ast::Block& b);
  void stmt(const ast::Stmt& s, const Span& enclosing);
  void track(std::string_view name, Span name_span, Span span, Span enclosing,
             std::string detail, const ast::Block& body);
  void bus_use(const ast::Ident& name);

  // ---- Expressions and calls (exprs.cpp) ----
  void expr(const ast::Expr& e, bool bare_words);
  void ident(std::string_view name, Span span, bool bare_words);
  void call(const ast::CallExpr& c);
  void graph_expr(const ast::Expr& e);
  void check_call(std::string_view word, std::string_view name, Span name_span,
                  const ast::NodeList<ast::Param>& params, const ast::NodeList<ast::Arg>& args);
  void undefined(std::string_view word, std::string_view name, Span span,
                 const std::vector<std::string_view>& further = {});

  // ---- Diagnostics (resolver.cpp) ----
  // Whether problems of the file being walked are reported: its parse had
  // no error and the list has not passed its limit.
  bool reporting() const { return report_ && !stopped_; }
  // The list holds max_diagnostics entries: the next one becomes Q6008.
  bool full() const { return diagnostics_.size() >= max_diagnostics_; }
  // Appends the diagnostic, or, when the list is full, Q6008 at its span,
  // after which nothing more is reported.
  void keep(Diagnostic d);

  // ---- Definitions and scopes ----
  uint32_t add_def(Def d);
  // Adds a definition with the current owner and enters it in the innermost
  // open scope.
  uint32_t define(const ast::Ident& name, DefKind kind, Span scope, Span span, std::string detail);
  std::optional<uint32_t> in_scopes(std::string_view name) const;
  std::optional<uint32_t> global_def(std::string_view name) const;
  const eval::Global* global(std::string_view name) const;
  void add_ref(uint32_t def, Span span) { index_.refs.push_back(Reference{def, span}); }
  void open() { scopes_.emplace_back(); }
  void close() { scopes_.pop_back(); }

  const tonvel_ir::registry::Registry& registry_;
  const Globals& globals_;
  SymbolIndex index_;
  std::vector<Diagnostic> diagnostics_;
  std::optional<uint32_t> owner_;
  std::vector<ScopeMap> scopes_;
  tonvel_base::StringMap<uint32_t> global_defs_;
  tonvel_base::StringMap<uint32_t> buses_;
  bool report_ = false;
  uint64_t max_diagnostics_;
  bool stopped_ = false;
  // The top-level names and built-in words for did-you-mean searches, made
  // at the first unknown name.
  std::optional<eval::NameIndex> fixed_names_;
};

// Hover texts of the top-level items (details.cpp).
std::string let_detail(const ast::LetDecl& decl);
std::string item_detail(const ast::Item& item);

}  // namespace tonvel_semantics::resolve
