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
    if (stopped_) return kStop;
    if (!step(s.span)) return kStop;
    // Assignments, the usual body of a loop, without the general dispatch
    // and its flow result.
    if (const auto* as = ast::get_if<ast::AssignStmt>(&s.kind)) {
      if (!exec_assign(as->target, as->value)) return kStop;
      continue;
    }
    auto flow = exec_fn_stmt(s, scope);
    if (!flow || *flow == Flow::Return) return flow;
  }
  return Flow::Normal;
}

Result<Flow> Evaluator::exec_fn_stmt(const ast::Stmt& s, BlockScope& scope) {
  if (const auto* let = ast::get_if<ast::LetDecl>(&s.kind)) {
    scope.enter();
    if (!exec_let(*let)) return kStop;
    return Flow::Normal;
  }
  if (const auto* as = ast::get_if<ast::AssignStmt>(&s.kind)) {
    if (!exec_assign(as->target, as->value)) return kStop;
    return Flow::Normal;
  }
  if (const auto* rep = ast::get_if<ast::RepeatStmt>(&s.kind)) {
    auto n = count(rep->count);
    if (!n) return kStop;
    for (uint64_t i = 0; i < *n; ++i) {
      if (stopped_ || !step(s.span)) return kStop;
      auto flow = exec_fn_block(rep->body);
      if (!flow || *flow == Flow::Return) return flow;
    }
    return Flow::Normal;
  }
  if (const auto* loop = ast::get_if<ast::ForStmt>(&s.kind)) {
    auto xs = iterable(loop->iter);
    if (!xs) return kStop;
    const value::SharedList keep = *xs;  // the list stays alive while the body runs
    for (const Value& x : *keep) {
      if (stopped_ || !step(s.span)) return kStop;
      // The loop variable's scope is the body's scope too.
      ScopePush push(*this);
      declare(loop->var.name, x, true);
      BlockScope body(*this, true);
      auto flow = exec_fn_stmts(loop->body.stmts, body);
      if (!flow || *flow == Flow::Return) return flow;
    }
    return Flow::Normal;
  }
  if (const auto* cond = ast::get_if<ast::IfStmt>(&s.kind)) {
    auto t = truth(cond->cond);
    if (!t) return kStop;
    if (*t) return exec_fn_block(cond->then);
    if (cond->otherwise) return exec_fn_block(*cond->otherwise);
    return Flow::Normal;
  }
  if (const auto* ret = ast::get_if<ast::ReturnStmt>(&s.kind)) {
    if (!ret->value) {
      returned_ = Returned{Value::nothing(), s.span};
      return Flow::Return;
    }
    auto v = eval(*ret->value);
    if (!v) return kStop;
    returned_ = Returned{std::move(*v), ret->value->span};
    return Flow::Return;
  }
  if (const auto* ex = ast::get_if<ast::ExprStmt>(&s.kind)) {
    if (!eval(ex->expr)) return kStop;
    return Flow::Normal;
  }
  return err_hint("S2008", s.span, "this statement is not allowed in a function",
                  "functions are pure: they compute and return a value; use a pattern to "
                  "produce notes");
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

Status Evaluator::assign_evaluated(const ast::Ident& target, const ast::Expr& value) {
  join_onto_variable_ = join_onto(value);
  join_target_ = &target.name;
  auto v = eval(value);
  join_onto_variable_ = nullptr;
  if (!v) return kStop;
  Var* var = local(target.name);
  if (var != nullptr && !var->constant) [[likely]] {
    var->value = std::move(*v);
    return {};
  }
  return assign_refused(target, var);
}

std::unexpected<Stop> Evaluator::assign_refused(const ast::Ident& target, const Var* var) {
  const std::string& name = target.name;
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
