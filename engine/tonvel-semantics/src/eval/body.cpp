// Statements of function bodies: functions are pure, so only declarations,
// assignments, loops, conditions, returns and expressions may appear.

#include <fmt/format.h>

#include "eval/evaluator.hpp"
#include "eval/guards.hpp"

namespace tonvel_semantics::eval {

Result<Flow> Evaluator::exec_fn_block(const ast::Block& block) {
  if (!check_nesting(block.span)) return kStop;
  NestingGuard nest(*this);
  BlockScope scope(*this);
  return exec_fn_stmts(block.stmts, scope);
}

Result<Flow> Evaluator::exec_fn_stmts(const ast::NodeList<ast::Stmt>& stmts, BlockScope& scope) {
  for (const ast::Stmt& s : stmts) {
    if (!running_step(s.span)) return kStop;
    // Assignments, the usual body of a loop, without the general dispatch
    // and its flow result.
    if (const auto* as = ast::get_if<ast::AssignStmt>(&s.kind)) {
      if (!exec_assign(*as)) return kStop;
      continue;
    }
    // And returns, the last statement of most functions.
    if (const auto* ret = ast::get_if<ast::ReturnStmt>(&s.kind)) return exec_return(*ret, s.span);
    auto flow = exec_fn_stmt(s, scope);
    if (!flow || *flow == Flow::Return) return flow;
  }
  return Flow::Normal;
}

Result<Flow> Evaluator::exec_fn_stmt(const ast::Stmt& s, BlockScope& scope) {
  // Returns and conditions, the usual statements of small functions,
  // without the general dispatch's call through a table.
  using K = ast::StmtKind;
  switch (s.kind.index()) {
    case ast::kIndexOf<ast::ReturnStmt, K>:
      return exec_return(ast::get_known<ast::ReturnStmt>(s.kind), s.span);
    case ast::kIndexOf<ast::IfStmt, K>:
      return exec_fn_if(ast::get_known<ast::IfStmt>(s.kind));
    default:
      break;
  }
  return ast::visit(
      [&](const auto& k) -> Result<Flow> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::LetDecl>) {
          if (!in_slots()) scope.enter();
          if (!exec_let(k)) return kStop;
          return Flow::Normal;
        } else if constexpr (std::is_same_v<K, ast::AssignStmt>) {
          if (!exec_assign(k)) return kStop;
          return Flow::Normal;
        } else if constexpr (std::is_same_v<K, ast::RepeatStmt>) {
          auto n = count(k.count);
          if (!n) return kStop;
          for (uint64_t i = 0; i < *n; ++i) {
            if (!running_step(s.span)) return kStop;
            auto flow = exec_fn_block(k.body);
            if (!flow || *flow == Flow::Return) return flow;
          }
          return Flow::Normal;
        } else if constexpr (std::is_same_v<K, ast::ForStmt>) {
          auto xs = iterable(k.iter);
          if (!xs) return kStop;
          const value::SharedList keep = *xs;  // the list stays alive while the body runs
          for (const Value& x : *keep) {
            if (!running_step(s.span)) return kStop;
            if (in_slots()) {
              Var& var = slot(k.slot);
              var.value = x;
              var.constant = true;
              BlockScope body(*this, true);
              auto flow = exec_fn_stmts(k.body.stmts, body);
              if (!flow || *flow == Flow::Return) return flow;
              continue;
            }
            // The loop variable's scope is the body's scope too.
            ScopePush push(*this);
            declare(k.var.name, x, true);
            BlockScope body(*this, true);
            auto flow = exec_fn_stmts(k.body.stmts, body);
            if (!flow || *flow == Flow::Return) return flow;
          }
          return Flow::Normal;
        } else if constexpr (std::is_same_v<K, ast::IfStmt>) {
          return exec_fn_if(k);
        } else if constexpr (std::is_same_v<K, ast::ReturnStmt>) {
          return exec_return(k, s.span);
        } else if constexpr (std::is_same_v<K, ast::ExprStmt>) {
          if (!eval(k.expr)) return kStop;
          return Flow::Normal;
        } else {
          // Every other statement is refused (and the list of them is
          // checked: a kind added to the tree must be placed here).
          static_assert(ast::kIsOneOf<K, ast::TempoStmt, ast::KeyStmt, ast::SignatureStmt,
                                      ast::SeedStmt, ast::TuningStmt, ast::SwingStmt,
                                      ast::TrackStmt, ast::AudioTrackStmt, ast::ClipStmt,
                                      ast::BusStmt, ast::MasterStmt, ast::MarkerStmt,
                                      ast::PlayStmt, ast::RestStmt, ast::SequenceStmt,
                                      ast::VoiceStmt, ast::ParallelStmt, ast::AtStmt,
                                      ast::TupletStmt, ast::TransposeStmt, ast::EffectsStmt,
                                      ast::AutomateStmt, ast::SendStmt, ast::DefaultStmt,
                                      ast::SettingStmt>);
          return err_hint("S2008", s.span, "this statement is not allowed in a function",
                          "functions are pure: they compute and return a value; use a pattern "
                          "to produce notes");
        }
      },
      s.kind);
}

Result<Flow> Evaluator::exec_fn_if(const ast::IfStmt& s) {
  auto t = truth(s.cond);
  if (!t) return kStop;
  if (*t) return exec_fn_block(s.then);
  if (s.otherwise) return exec_fn_block(*s.otherwise);
  return Flow::Normal;
}

Result<Flow> Evaluator::exec_return(const ast::ReturnStmt& s, Span span) {
  if (!s.value) {
    returned_ = Returned{Value::nothing(), span};
    return Flow::Return;
  }
  auto v = eval(*s.value);
  if (!v) return kStop;
  returned_.value = std::move(*v);
  returned_.span = s.value->span;
  return Flow::Return;
}

Status Evaluator::exec_let(const ast::LetDecl& decl) {
  auto v = eval(decl.value);
  if (!v) return kStop;
  if (decl.ty) {
    v = check_type(*decl.ty, *v, decl.value.span);
    if (!v) return kStop;
  }
  if (v->is(value::Tag::Nothing)) {
    return err("T3001", decl.value.span, "this expression produces no value");
  }
  if (in_slots()) {
    Var& var = slot(decl.slot);
    var.value = std::move(*v);
    var.constant = decl.is_const;
    return {};
  }
  declare(decl.name.name, std::move(*v), decl.is_const);
  return {};
}

namespace {

// The `name + x` of `name = … + x`, else null. Whether the left operand
// names the target is left to the join, which asks only for a text or a
// list: comparing the names on every assignment of a number would cost more
// than the rest of it.
const ast::BinaryExpr* join_onto(const ast::Expr& value) {
  const auto* b = ast::get_if<ast::BinaryExpr>(&value.kind);
  if (!b || b->op != ast::BinOp::Add) return nullptr;
  return ast::holds<ast::IdentExpr>(b->left->kind) ? b : nullptr;
}

}  // namespace

Status Evaluator::assign_evaluated(const ast::AssignStmt& as) {
  join_onto_variable_ = join_onto(as.value);
  join_target_ = &as;
  auto v = eval(as.value);
  join_onto_variable_ = nullptr;
  if (!v) return kStop;
  Var* var = local_at(as.slot, as.target.name);
  if (var != nullptr && !var->constant) [[likely]] {
    var->value = std::move(*v);
    return {};
  }
  return assign_refused(as.target, var);
}

std::unexpected<Stop> Evaluator::assign_refused(const ast::Ident& target, const Var* var) {
  const std::string_view name = target.name;
  if (var != nullptr) {
    return err_hint("S2007", target.span,
                    fmt::format("'{}' is constant and cannot be assigned", name),
                    "declare it with 'let' to make it assignable");
  }
  if (globals_.contains(name)) {
    return err("S2007", target.span,
               fmt::format("'{}' is a top-level definition and cannot be assigned", name));
  }
  return err_hint("S2001", target.span, fmt::format("'{}' is not defined", name),
                  fmt::format("declare it first: let {} = …", name));
}

}  // namespace tonvel_semantics::eval
