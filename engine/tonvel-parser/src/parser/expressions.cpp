// Expressions: precedence climbing over six levels, prefix operators,
// postfix subscripts and members, primaries, argument lists and types.

#include <fmt/format.h>

#include "parser/parser_impl.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::with_fix;
using tonvel_ir::diag::with_related;

namespace {

// Precedence levels of the binary operators (higher binds tighter). Ranges
// sit at level 4 and are handled apart.
constexpr int kLevelOr = 1;
constexpr int kLevelAnd = 2;
constexpr int kLevelCompare = 3;
constexpr int kLevelAdd = 5;
constexpr int kLevelMul = 6;

// Pairs an operator with its precedence level, which drives the climbing loop in binary().
struct BinaryOperator {
  ast::BinOp op;
  int level;
};

// `or` and `and` arrive as identifiers and are matched by text. Any token without an entry ends
// the climb.
std::optional<BinaryOperator> binary_operator(const Token& t) {
  switch (t.kind) {
    case TokenKind::Ident:
      if (t.text() == "or") return BinaryOperator{ast::BinOp::Or, kLevelOr};
      if (t.text() == "and") return BinaryOperator{ast::BinOp::And, kLevelAnd};
      return std::nullopt;
    case TokenKind::EqEq: return BinaryOperator{ast::BinOp::Eq, kLevelCompare};
    case TokenKind::NotEq: return BinaryOperator{ast::BinOp::Ne, kLevelCompare};
    case TokenKind::Lt: return BinaryOperator{ast::BinOp::Lt, kLevelCompare};
    case TokenKind::Le: return BinaryOperator{ast::BinOp::Le, kLevelCompare};
    case TokenKind::Gt: return BinaryOperator{ast::BinOp::Gt, kLevelCompare};
    case TokenKind::Ge: return BinaryOperator{ast::BinOp::Ge, kLevelCompare};
    case TokenKind::Plus: return BinaryOperator{ast::BinOp::Add, kLevelAdd};
    case TokenKind::Minus: return BinaryOperator{ast::BinOp::Sub, kLevelAdd};
    case TokenKind::Star: return BinaryOperator{ast::BinOp::Mul, kLevelMul};
    case TokenKind::Slash: return BinaryOperator{ast::BinOp::Div, kLevelMul};
    case TokenKind::PercentSign: return BinaryOperator{ast::BinOp::Rem, kLevelMul};
    default: return std::nullopt;
  }
}

}  // namespace

// If the nesting guard refuses, an error expression is returned and the rest of the line is
// skipped.
ast::Expr Parser::expr() {
  Level level(*this);
  if (!level.ok) return failed_entry();
  return binary(kLevelOr);
}

// Precedence climbing: the loop takes each operator whose level is at least min_level and parses
// its right side at level + 1, which makes operators left-associative. Example: for `a - b - c`,
// binary(6) stops before the second '-', because 5 < 6, giving `(a - b) - c`.
ast::Expr Parser::binary(int min_level) {
  std::optional<ast::Expr> left;
  // `not` is only taken here when the caller allows the `and` level or lower; at tighter levels
  // unary() handles it.
  if (min_level <= kLevelAnd && at_word("not")) {
    // `not a == b` is `not (a == b)`; `not a and b` is `(not a) and b`.
    const ast::Span op = bump().span;
    Level level(*this);
    if (!level.ok) {
      left.emplace(error_expr(op));
    } else {
      ast::Expr operand = binary(kLevelCompare);
      const ast::Span span{file_, op.start, operand.span.end};
      left.emplace(ast::UnaryExpr{ast::UnaryOp::Not, boxed(std::move(operand))}, span);
    }
  } else {
    left.emplace(unary());
  }
  for (;;) {
    // An operator at the start of a line ends the expression.
    if (!same_line()) break;
    const Token& t = peek();
    // Ranges are only taken below the add level, and their end is parsed at the add level.
    // Example: `1 + 2 .. 3` becomes `(1 + 2)..3`, and `a == b .. c` becomes `a == (b..c)`, because
    // the right side of `==` is parsed at level 4.
    if (min_level < kLevelAdd && (t.kind == TokenKind::DotDot || t.kind == TokenKind::DotDotEq)) {
      const bool inclusive = t.kind == TokenKind::DotDotEq;
      bump();
      ast::Expr end = binary(kLevelAdd);
      const ast::Span span{file_, left->span.start, end.span.end};
      left.emplace(ast::RangeExpr{boxed(std::move(*left)), boxed(std::move(end)), inclusive}, span);
      // Continuing lets a second `..` wrap the range already built, so `a..b..c` becomes
      // `(a..b)..c`.
      continue;
    }
    const auto op = binary_operator(t);
    // Operators below min_level are left for an outer call to take.
    if (!op || op->level < min_level) break;
    bump();
    ast::Expr right = binary(op->level + 1);
    const ast::Span span{file_, left->span.start, right.span.end};
    left.emplace(ast::BinaryExpr{op->op, boxed(std::move(*left)), boxed(std::move(right))}, span);
  }
  return std::move(*left);
}

// Prefix operators nest by recursion and bind to one operand plus its postfix chain. `not` reaches
// here when binary() was entered above the `and` level, as in `a == not b`.
ast::Expr Parser::unary() {
  const bool plus = at(TokenKind::Plus);
  const bool minus = at(TokenKind::Minus);
  const bool is_not = at_word("not");
  if (plus || minus || is_not) {
    const ast::Span op = bump().span;
    Level level(*this);
    if (!level.ok) return error_expr(op);
    ast::Expr operand = unary();
    if (plus) {
      // A unary plus builds no node; the operand's span starts at the `+`.
      operand.span.start = op.start;
      return operand;
    }
    const ast::Span span{file_, op.start, operand.span.end};
    return ast::Expr(
        ast::UnaryExpr{minus ? ast::UnaryOp::Neg : ast::UnaryOp::Not, boxed(std::move(operand))},
        span);
  }
  return postfix(primary());
}

ast::Expr Parser::postfix(ast::Expr base) {
  // Subscripts and members chain left to right on one line only. A dot not followed by an
  // identifier ends the chain and is not consumed.
  while (same_line()) {
    if (at(TokenKind::LBracket)) {
      bump();
      ast::Expr index = expr();
      expect(TokenKind::RBracket);
      // The span runs to wherever the closing-bracket check stopped, even when the ']' was
      // missing.
      const ast::Span span = span_from(base.span.start);
      base = ast::Expr(ast::IndexExpr{boxed(std::move(base)), boxed(std::move(index))}, span);
    } else if (at(TokenKind::Dot) && peek_at().kind == TokenKind::Ident) {
      bump();
      const Token& name = bump();
      const ast::Span span = span_from(base.span.start);
      base = ast::Expr(
          hold(ast::MemberExpr{boxed(std::move(base)), ast::Ident{keep(name.text()), name.span}}), span);
    } else {
      break;
    }
  }
  return base;
}

ast::Expr Parser::primary() {
  const Token& t = peek();
  const uint32_t start = t.span.start;
  switch (t.kind) {
    case TokenKind::Number: {
      bump();
      return ast::Expr(ast::NumberExpr{t.number(), t.unit()}, t.span);
    }
    case TokenKind::Str:
      bump();
      return ast::Expr(ast::StrExpr{keep(t.text())}, t.span);
    case TokenKind::Note:
      bump();
      return ast::Expr(ast::NoteExpr{t.note()}, t.span);
    case TokenKind::PitchClass:
      bump();
      return ast::Expr(ast::PitchClassExpr{t.pitch_class()}, t.span);
    case TokenKind::LParen: {
      const ast::Span open = bump().span;
      Level level(*this);
      if (!level.ok) return failed_entry();
      ast::Expr inner = binary(kLevelOr);
      // A missing ')' is reported but nothing is consumed, and the parenthesised node is still
      // built.
      if (!eat(TokenKind::RParen)) {
        auto d = Diagnostic::error("P1003", peek().span,
                                   fmt::format("expected ')', found {}", describe(peek())));
        d = with_related(std::move(d), open, "the parenthesis opens here");
        report(with_fix(std::move(d), "insert ')'", empty_span(prev_end()), ")"));
      }
      return ast::Expr(ast::ParenExpr{boxed(std::move(inner))}, span_from(start));
    }
    case TokenKind::LBracket: {
      const ast::Span open = bump().span;
      Gather<ast::Expr> items(expr_stack_, *arena_);
      // An empty `[]` yields no items. A comma followed by ']' is accepted, because the loop
      // rechecks for ']' after each comma.
      while (!at(TokenKind::RBracket) && !at_eof()) {
        {
          Level level(*this);
          items.push_back(level.ok ? binary(kLevelOr) : failed_entry());
        }
        if (!eat(TokenKind::Comma)) break;
      }
      if (!eat(TokenKind::RBracket)) {
        auto d = Diagnostic::error(
            "P1003", peek().span,
            fmt::format("expected ']' to close the list, found {}", describe(peek())));
        d = with_related(std::move(d), open, "the list opens here");
        report(with_fix(std::move(d), "insert ']'", empty_span(prev_end()), "]"));
      }
      return ast::Expr(ast::ListExpr{items.take()}, span_from(start));
    }
    case TokenKind::Ident: {
      if (t.text() == "true" || t.text() == "false") {
        bump();
        return ast::Expr(ast::BoolExpr{t.text() == "true"}, t.span);
      }
      // `if` as an expression needs both `then` and `else`. A missing word is reported and parsing
      // continues with the next expression.
      if (t.text() == "if") {
        bump();
        ast::Expr cond = expr();
        expect_word("then");
        ast::Expr then = expr();
        expect_word("else");
        ast::Expr otherwise = expr();
        return ast::Expr(
            ast::IfElseExpr{boxed(std::move(cond)), boxed(std::move(then)),
                            boxed(std::move(otherwise))},
            span_from(start));
      }
      // These three reserved words still parse as calls when '(' follows on the same line. Any
      // other reserved word is reported and left unconsumed behind an empty-span error expression.
      const bool callable_keyword = t.text() == "clip" || t.text() == "chord" || t.text() == "transpose";
      if (tonvel_lexer::is_keyword(t.text()) &&
          !(callable_keyword && next_on_line_is(TokenKind::LParen))) {
        report(Diagnostic::error(
            "P1005", t.span,
            fmt::format("expected an expression, found the reserved word '{}'", t.text())));
        return error_expr(empty_span(start));
      }
      bump();
      // A '(' on the next line does not make a call; the identifier stands alone.
      if (same_line() && at(TokenKind::LParen)) {
        ast::Ident callee{keep(t.text()), t.span};
        ast::NodeList<ast::Arg> call_args = args();
        return ast::Expr(hold(ast::CallExpr{std::move(callee), std::move(call_args)}),
                         span_from(start));
      }
      return ast::Expr(ast::IdentExpr{keep(t.text())}, t.span);
    }
    default: {
      // The error sits on the token when it is on this line, otherwise just after the previous
      // token. The token is not consumed.
      const ast::Span span = same_line() ? t.span : empty_span(prev_end());
      report(Diagnostic::error("P1005", span,
                               fmt::format("expected an expression, found {}", describe(t))));
      return error_expr(span);
    }
  }
}

// If the '(' is missing, expect() reports it and an empty list is returned.
ast::NodeList<ast::Arg> Parser::args() {
  const ast::Span open = peek().span;
  Gather<ast::Arg> out(arg_stack_, *arena_);
  if (!expect(TokenKind::LParen)) return out.take();
  while (!at(TokenKind::RParen) && !at_eof()) {
    const uint32_t start = peek().span.start;
    std::optional<ast::Ident> name;
    // An identifier directly followed by ':' marks a named argument; the colon is consumed after
    // the name.
    if (at_ident() && peek_at().kind == TokenKind::Colon) {
      name = any_word();
      bump();
    }
    std::optional<ast::Expr> value;
    {
      Level level(*this);
      value.emplace(level.ok ? binary(kLevelOr) : failed_entry());
    }
    out.push_back(ast::Arg{hold(std::move(name)), std::move(*value), span_from(start)});
    // A trailing comma before ')' is accepted, because the loop rechecks for ')'.
    if (!eat(TokenKind::Comma)) break;
  }
  if (!eat(TokenKind::RParen)) {
    auto d = Diagnostic::error(
        "P1003", peek().span,
        fmt::format("expected ')' to close the argument list, found {}", describe(peek())));
    d = with_related(std::move(d), open, "the list starts here");
    report(with_fix(std::move(d), "insert ')'", empty_span(prev_end()), ")"));
  }
  return out.take();
}

// A type name with optional `<...>` arguments. An argument whose name fails is left out, after
// ident() has reported it.
std::optional<ast::TypeExpr> Parser::type_expr() {
  auto name = ident("a type name");
  if (!name) return std::nullopt;
  const uint32_t start = name->span.start;
  std::vector<ast::TypeExpr> type_args;
  if (eat(TokenKind::Lt)) {
    for (;;) {
      // Type arguments nest like any other construct, so `List<List<...>>`
      // cannot recurse without bound.
      Level level(*this);
      if (!level.ok) {
        sync();
        break;
      }
      if (auto arg = type_expr()) type_args.push_back(std::move(*arg));
      if (!eat(TokenKind::Comma)) break;
    }
    expect(TokenKind::Gt);
  }
  return ast::TypeExpr{std::move(*name), list(std::move(type_args)), span_from(start)};
}

}  // namespace tonvel_parser::parser
