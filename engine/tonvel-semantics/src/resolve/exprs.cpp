// Names inside expressions: references to definitions, unknown names and
// the check of a call's arguments against the called function or pattern.

#include <fmt/format.h>

#include "eval/evaluator.hpp"
#include "resolve/resolver.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::resolve {

namespace {

// Resolves the names inside expressions. expr walks an expression tree and sends identifiers to
// ident and calls to call, which record a reference for each name found and report unknown names
// through undefined. Calls of top-level functions and patterns are checked against their
// parameters by check_call. graph_expr applies the looser rules of an instrument's node graph.
// undefined adds a did-you-mean from scope names, top-level names, built-ins and any extra
// candidates. Both report paths first test reporting() and then pass through keep(), so a file
// whose parse failed reports nothing here and the list stops at its limit.
bool is_builtin_function(std::string_view name) { return builtins::find(name) != nullptr; }

}  // namespace

// Bare words hold for the expression itself only: `effects { reverb(room:
// hall) }` is fine, `hall + 1` is not. Operator chains such as `a + b + c`
// are as deep as they are long, so their left spine is walked with a loop.
void Resolver::expr(const ast::Expr& e, bool bare_words) {
  // Dispatches on the expression's kind; the static_assert in the last branch makes a new kind
  // fail to compile until it is handled.
  ast::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          // Only a bare identifier passes bare_words on; every nested walk below passes false.
          ident(k.name, e.span, bare_words);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          call(k);
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          // For `a + b + c`, parsed as `(a + b) + c`, rights becomes {c, b} and left ends at `a`.
          std::vector<const ast::Expr*> rights{k.right.get()};
          const ast::Expr* left = k.left.get();
          while (const auto* b = ast::get_if<ast::BinaryExpr>(&left->kind)) {
            rights.push_back(b->right.get());
            left = b->left.get();
          }
          // The innermost left operand is resolved first, then the rights in reverse (b, then c),
          // so references come in source order.
          expr(*left, false);
          for (auto it = rights.rbegin(); it != rights.rend(); ++it) expr(**it, false);
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          // The member name is not a name; only the value before the dots is.
          const ast::Expr* base = k.base.get();
          while (const auto* m = ast::get_if<ast::MemberExpr>(&base->kind)) base = m->base.get();
          // Only the innermost base, such as `x` in `x.y.z`, is resolved.
          expr(*base, false);
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          expr(*k.operand, false);
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          expr(*k.inner, false);
        } else if constexpr (std::is_same_v<K, ast::RangeExpr>) {
          expr(*k.start, false);
          expr(*k.end, false);
        } else if constexpr (std::is_same_v<K, ast::IndexExpr>) {
          expr(*k.base, false);
          expr(*k.index, false);
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          expr(*k.cond, false);
          expr(*k.then, false);
          expr(*k.otherwise, false);
        } else if constexpr (std::is_same_v<K, ast::ListExpr>) {
          for (const ast::Expr& item : k.items) expr(item, false);
        } else {
          // Literals and recovery placeholders name nothing.
          static_assert(std::is_same_v<K, ast::NumberExpr> || std::is_same_v<K, ast::StrExpr> ||
                        std::is_same_v<K, ast::BoolExpr> || std::is_same_v<K, ast::NoteExpr> ||
                        std::is_same_v<K, ast::PitchClassExpr> ||
                        std::is_same_v<K, ast::ErrorExpr>);
        }
      },
      e.kind);
}

void Resolver::ident(std::string_view name, Span span, bool bare_words) {
  // Lookup order is open scopes innermost first, then top-level definitions, so a local name hides
  // a global one.
  if (auto d = in_scopes(name)) {
    add_ref(*d, span);
  } else if (auto g = global_def(name)) {
    add_ref(*g, span);
  } else if (!builtins::constant(name) && !bare_words) {
    undefined("name", name, span);
  }
}

void Resolver::call(const ast::CallExpr& c) {
  std::string_view name = c.callee.name;
  // Callees are looked up only among top-level names and built-ins, never in the open scopes.
  if (const eval::Global* g = global(name)) {
    // Only functions and patterns have their arguments checked; a call of a top-level constant or
    // instrument is neither checked nor reported.
    if (g->kind == eval::Global::Kind::Function) {
      const auto& fn = ast::get<ast::FnItem>(*g->item);
      check_call("function", name, c.callee.span, fn.params, c.args);
    } else if (g->kind == eval::Global::Kind::Pattern) {
      const auto& pat = ast::get<ast::PatternItem>(*g->item);
      check_call("pattern", name, c.callee.span, pat.params, c.args);
    }
  } else if (!is_builtin_function(name)) {
    undefined("function", name, c.callee.span);
  }
  // Any callee with a top-level definition gets a reference, whatever kind it is.
  if (auto d = global_def(name)) add_ref(*d, c.callee.span);
  // Argument values are resolved even when the callee is unknown.
  for (const ast::Arg& a : c.args) expr(a.value, false);
}

// `note` and `note.freq` are the playing note's controls; a call of a
// patch-node kind builds a node; a call of an unknown name is left to the
// instrument's own checks.
void Resolver::graph_expr(const ast::Expr& e) {
  // A bare `note`, or a member taken directly on `note`, is the playing note, so it is neither
  // looked up nor reported.
  if (const auto* id = ast::get_if<ast::IdentExpr>(&e.kind); id && id->name == "note") return;
  if (const auto* m = ast::get_if<ast::MemberExpr>(&e.kind)) {
    const auto* base = ast::get_if<ast::IdentExpr>(&m->base->kind);
    if (base && base->name == "note") return;
  }
  if (const auto* u = ast::get_if<ast::UnaryExpr>(&e.kind)) {
    graph_expr(*u->operand);
  } else if (const auto* b = ast::get_if<ast::BinaryExpr>(&e.kind)) {
    graph_expr(*b->left);
    graph_expr(*b->right);
  } else if (const auto* p = ast::get_if<ast::ParenExpr>(&e.kind)) {
    graph_expr(*p->inner);
  } else if (const auto* c = ast::get_if<ast::CallExpr>(&e.kind)) {
    // A known callee goes through the ordinary walk, including the argument check. An unknown one
    // is neither referenced nor reported, but its arguments still follow the graph rules.
    if (global(c->callee.name) || is_builtin_function(c->callee.name)) {
      expr(e, false);
    } else {
      for (const ast::Arg& a : c->args) graph_expr(a.value);
    }
  } else {
    // Identifiers, other member accesses, literals and the rest resolve normally, so a node name
    // defined in the graph's scope gets a reference.
    expr(e, false);
  }
}

void Resolver::check_call(std::string_view word, std::string_view name, Span name_span,
                          const ast::NodeList<ast::Param>& params,
                          const ast::NodeList<ast::Arg>& args) {
  // With reporting off there is nothing to check, since this method only reports.
  if (!reporting()) return;
  size_t positional = 0;
  for (const ast::Arg& a : args) {
    if (!a.name) ++positional;
  }
  auto signature = [&] { return fmt::format("signature: {}({})", name, params_detail(params)); };
  // For params (a) and a call f(1, 2), positional is 2 > 1, so one error with the signature is
  // kept and nothing else is checked.
  if (positional > params.size()) {
    keep(tonvel_ir::diag::with_suggestion(
        Diagnostic::error("S2005", name_span,
                          fmt::format("{} '{}' takes {} argument{}, but {} were given", word, name,
                                      params.size(), params.size() == 1 ? "" : "s", args.size())),
        signature()));
    return;
  }
  auto is_param = [&](std::string_view n) {
    for (const ast::Param& p : params) {
      if (p.name.name == n) return true;
    }
    return false;
  };
  for (const ast::Arg& a : args) {
    // Positional arguments and named ones that match a parameter pass; only the first unknown name
    // is reported.
    if (!a.name || is_param(a.name->name)) continue;
    auto d = Diagnostic::error(
        "S2005", a.name->span,
        fmt::format("unknown parameter of {} '{}' '{}'", word, name, a.name->name));
    // Once the list is full, keep turns this into the limit notice, so the suggestion search is
    // skipped.
    if (full()) return keep(std::move(d));
    std::vector<std::string_view> names;
    for (const ast::Param& p : params) names.push_back(p.name.name);
    if (auto best = eval::closest(a.name->name, names)) {
      d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
      d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best),
                                    a.name->span, std::string(*best));
    }
    keep(std::move(d));
    return;
  }
  auto given = [&](size_t i) {
    // Positional arguments fill parameters from the first on, so parameter i is given when i <
    // positional or some argument names it.
    if (i < positional) return true;
    for (const ast::Arg& a : args) {
      if (a.name && a.name->name == params[i].name.name) return true;
    }
    return false;
  };
  for (size_t i = 0; i < params.size(); ++i) {
    // For params (x, y = 1) and a call f(1), x is given and y has a default, so nothing is
    // reported; only the first missing parameter is.
    if (params[i].default_value || given(i)) continue;
    keep(tonvel_ir::diag::with_suggestion(
        Diagnostic::error("S2005", name_span,
                          fmt::format("{} '{}' is missing its argument '{}'", word, name,
                                      params[i].name.name)),
        signature()));
    return;
  }
}

void Resolver::undefined(std::string_view word, std::string_view name, Span span,
                         const std::vector<std::string_view>& further) {
  // With reporting off, no diagnostic is made and no name list is built.
  if (!reporting()) return;
  auto d = Diagnostic::error("S2001", span, fmt::format("unknown {} '{}'", word, name));
  // Each search looks at every name in scope; the list's limit bounds how
  // many are made.
  if (full()) return keep(std::move(d));
  // The top-level names and the built-in words are the same for every
  // search: they are prepared once.
  if (!fixed_names_) {
    // The cache is built only when a report is about to be kept, so a clean walk never builds it.
    std::vector<std::string_view> fixed;
    for (const auto& [n, g] : globals_) fixed.push_back(n);
    for (std::string_view w : builtins::words()) fixed.push_back(w);
    for (const auto& b : builtins::table()) fixed.push_back(b.name);
    fixed_names_.emplace(fixed);
  }
  std::vector<std::string_view> candidates;
  // Scope names change as scopes open and close, so they are gathered fresh on each call, along
  // with the caller's extra candidates.
  for (const ScopeMap& s : scopes_) {
    for (const auto& [n, def] : s) candidates.push_back(n);
  }
  candidates.insert(candidates.end(), further.begin(), further.end());
  // The best match among the cached and fresh names becomes both a suggestion and a replacing fix
  // at the unknown name's span.
  if (auto best = fixed_names_->closest(name, candidates)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
    d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best), span,
                                  std::string(*best));
  }
  keep(std::move(d));
}

}  // namespace tonvel_semantics::resolve
