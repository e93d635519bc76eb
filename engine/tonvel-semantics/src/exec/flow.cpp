// Statements that move musical time or run bodies: rest, default, parallel,
// at, repeat, for, if, tuplet, transpose and pattern calls.

#include <fmt/format.h>

#include "eval/guards.hpp"
#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

using value::Tag;

// A zero rest is accepted and moves nothing. The length is scaled by the current time scale: a 1/4
// rest inside tuplet 3 in 2, at a scale of 2/3, advances by 1/6. A failed multiply or add leaves
// the position where it was.
void exec_rest(Builder& b, const ast::RestStmt& r, Cursor& cur) {
  auto d = duration(b.ev, r.duration, "a rest");
  if (!d) return;
  if (d->num < 0) {
    b.ev.err("M4009", r.duration.span, "a rest cannot be negative");
    return;
  }
  auto scaled = mul(b.ev, *d, cur.time_scale, r.duration.span);
  if (!scaled) return;
  auto end = add(b.ev, cur.position, *scaled, r.duration.span);
  if (!end) return;
  cur.position = *end;
}

// Unlike a rest, a default duration of zero is rejected. Outside a track the value is still
// checked and reported, but it is not stored.
void exec_default(Builder& b, const ast::DefaultStmt& d) {
  if (d.what.name == "duration") {
    auto r = duration(b.ev, d.value, "the default duration");
    if (!r) return;
    if (r->num <= 0) {
      b.ev.err("M4009", d.value.span, "a duration must be positive");
      return;
    }
    if (b.track) b.track->default_duration = *r;
  } else if (d.what.name == "velocity") {
    auto v = velocity(b.ev, d.value);
    if (!v) return;
    if (b.track) b.track->default_velocity = *v;
  } else {
    // Any name other than duration or velocity is reported with those two as the offered choices.
    b.ev.unknown("S2009", "default", d.what.name, d.what.span, {"duration", "velocity"});
  }
}

// Every statement starts at the position where the parallel starts, and the cursor ends at the
// latest end among them. A voice gets its own number and an inner scope; any other statement runs
// through exec_stmt on its copy.
void exec_parallel(Builder& b, const ast::ParallelStmt& p, ExecContext ctx, Cursor& cur) {
  eval::ScopePush scope(b.ev);
  const Rational start = cur.position;
  Rational latest = start;
  for (const ast::Stmt& s : p.body.stmts) {
    if (b.ev.stopped()) break;
    Cursor copy = cur;
    copy.position = start;
    if (const auto* v = ast::get_if<ast::VoiceStmt>(&s.kind)) {
      copy.voice = fresh_voice(b);
      // When nesting is too deep, the remaining statements are skipped, but the cursor still moves
      // to the latest end among the statements already run.
      if (!b.ev.check_nesting(s.span)) break;
      eval::NestingGuard nest(b.ev);
      eval::ScopePush inner(b.ev);
      exec_stmts(b, v->body.stmts, ctx, copy);
    } else {
      exec_stmt(b, s, ctx, copy);
    }
    if (copy.position > latest) latest = copy.position;
  }
  cur.position = latest;
}

// The position is absolute and is not scaled by the time scale. The body runs on a copy, so the
// outer cursor neither moves nor changes.
void exec_at(Builder& b, const ast::AtStmt& s, ExecContext ctx, Cursor& cur) {
  auto pos = duration(b.ev, s.position, "a position");
  if (!pos) return;
  if (pos->num < 0) {
    b.ev.err("M4010", s.position.span, "a position cannot be negative");
    return;
  }
  Cursor copy = cur;
  copy.position = *pos;
  block(b, s.body, ctx, copy);
}

// A count of zero runs nothing. Each pass takes a step, re-checks nesting and gets a fresh scope.
// Swing, transposition, scale and voice are restored after every pass, while the position carries
// on: three passes of a 1/4 rest advance by 3/4.
void exec_repeat(Builder& b, const ast::Stmt& s, const ast::RepeatStmt& r, ExecContext ctx,
                 Cursor& cur) {
  auto n = b.ev.count(r.count);
  if (!n) return;
  for (uint64_t i = 0; i < *n && !b.ev.stopped(); ++i) {
    if (!b.ev.step(s.span)) return;
    if (!b.ev.check_nesting(s.span)) return;
    eval::NestingGuard nest(b.ev);
    CursorFields keep(cur);
    eval::ScopePush scope(b.ev);
    exec_stmts(b, r.body.stmts, ctx, cur);
  }
}

void exec_for(Builder& b, const ast::Stmt& s, const ast::ForStmt& f, ExecContext ctx, Cursor& cur) {
  auto xs = b.ev.iterable(f.iter);
  if (!xs) return;
  const value::SharedList keep_list = *xs;
  for (const value::Value& x : *keep_list) {
    if (b.ev.stopped()) return;
    if (!b.ev.step(s.span)) return;
    // The loop variable lives in its own scope, outside the body's scope, so declarations made in
    // the body are dropped at the end of each pass while the variable is declared anew for the
    // next item.
    eval::ScopePush var_scope(b.ev);
    b.ev.declare(f.var.name, x, true);
    if (!b.ev.check_nesting(s.span)) return;
    eval::NestingGuard nest(b.ev);
    CursorFields keep(cur);
    eval::ScopePush scope(b.ev);
    exec_stmts(b, f.body.stmts, ctx, cur);
  }
}

// When the condition fails to evaluate, neither branch runs.
void exec_if(Builder& b, const ast::IfStmt& s, ExecContext ctx, Cursor& cur) {
  auto t = b.ev.truth(s.cond);
  if (!t) return;
  if (*t) {
    block(b, s.then, ctx, cur);
  } else if (s.otherwise) {
    block(b, *s.otherwise, ctx, cur);
  }
}

namespace {

// Accepts only an integral number from 1 to 64. A non-number or a non-integer gets the hint with
// an example; a number out of range gets a plain error.
[[nodiscard]] Result<int64_t> tuplet_number(Evaluator& a, const ast::Expr& e) {
  auto v = a.eval(e);
  if (!v) return eval::kStop;
  std::optional<int64_t> n;
  if (v->is_number()) n = value::integer_value(*v);
  if (!n) {
    return a.err_hint("M4015", e.span, "a tuplet is written with two integers",
                      "for example: tuplet 3 in 2 { … } plays three notes in the time of two");
  }
  if (*n < 1 || *n > 64) return a.err("M4015", e.span, "tuplet numbers must be between 1 and 64");
  return *n;
}

}  // namespace

// The scale is multiplied by m/n: tuplet 3 in 2 at a scale of 1 gives 2/3, so three 1/4 rests fill
// 1/2. A nested 3 in 2 gives 4/9. The body always runs as an instrument track, and the old scale
// returns when Restore is destroyed.
void exec_tuplet(Builder& b, const ast::TupletStmt& t, Cursor& cur) {
  auto n = tuplet_number(b.ev, t.n);
  if (!n) return;
  auto m = tuplet_number(b.ev, t.m);
  if (!m) return;
  auto scale = mul(b.ev, cur.time_scale, rat(*m, *n), t.body.span);
  if (!scale) return;
  eval::Restore<Rational> scaled(cur.time_scale, *scale);
  block(b, t.body, ExecContext::InstrumentTrack, cur);
}

void exec_transpose(Builder& b, const ast::TransposeStmt& t, Cursor& cur) {
  auto v = b.ev.eval(t.interval);
  if (!v) return;
  // A bare number is refused, with a hint that shows it written with "st".
  if (v->is_number()) {
    b.ev.err_hint("T3006", t.interval.span, "transpose expects an interval",
                  fmt::format("write {}st", v->message_display()));
    return;
  }
  if (!v->is(Tag::Interval)) {
    b.ev.err("T3006", t.interval.span,
             fmt::format("transpose expects an interval, found {}", v->type_name()));
    return;
  }
  // Without a body, the shift stays on the cursor until an enclosing block, repeat or pattern call
  // restores the transposition. With a body, the shift is undone when Restore goes out of scope.
  if (!t.body) {
    cur.transposition += v->real();
    return;
  }
  eval::Restore<double> shifted(cur.transposition, cur.transposition + v->real());
  block(b, *t.body, ExecContext::InstrumentTrack, cur);
}

// Only a call whose callee names a global of kind Pattern counts; any other call falls back to
// evaluation as an expression.
bool is_pattern_call(const Evaluator& a, const ast::Expr& e) {
  const auto* c = ast::get_if<ast::CallExpr>(&e.kind);
  if (c == nullptr) return false;
  auto it = a.globals().find(c->callee.name);
  return it != a.globals().end() && it->second.kind == eval::Global::Kind::Pattern;
}

// at() relies on is_pattern_call having found this global. The arguments are bound to the
// parameters first; a failed binding or call frame runs nothing. The body runs in the bound scope,
// its cursor fields are restored afterwards, and only the moved position carries back to the
// caller.
void exec_pattern_call(Builder& b, const ast::CallExpr& c, Span span, ExecContext ctx,
                       Cursor& cur) {
  const eval::Global& g = b.ev.globals().at(std::string(c.callee.name));
  const auto& pat = ast::get<ast::PatternItem>(*g.item);
  auto bound = b.ev.bind("pattern", c.callee.name, pat.params, c.args, span);
  if (!bound) return;
  eval::CallFrame frame(b.ev, span);
  if (!frame) return;
  eval::ScopeSwap swap(b.ev, std::move(*bound), false);
  CursorFields keep(cur);
  exec_stmts(b, pat.body.stmts, ctx, cur);
}

}  // namespace tonvel_semantics::exec
