// Statements that move musical time or run bodies: rest, default, parallel,
// at, repeat, for, if, tuplet, transpose and pattern calls.

#include <fmt/format.h>

#include "eval/guards.hpp"
#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

using value::Tag;

void exec_rest(Analyzer& a, const ast::RestStmt& r, Cursor& cur) {
  auto d = duration(a, r.duration, "a rest");
  if (!d) return;
  if (d->num < 0) {
    a.err("M4009", r.duration.span, "a rest cannot be negative");
    return;
  }
  auto scaled = mul(a, *d, cur.time_scale, r.duration.span);
  if (!scaled) return;
  auto end = add(a, cur.position, *scaled, r.duration.span);
  if (!end) return;
  cur.position = *end;
}

void exec_default(Analyzer& a, const ast::DefaultStmt& d) {
  if (d.what.name == "duration") {
    auto r = duration(a, d.value, "the default duration");
    if (!r) return;
    if (r->num <= 0) {
      a.err("M4009", d.value.span, "a duration must be positive");
      return;
    }
    if (a.track) a.track->default_duration = *r;
  } else if (d.what.name == "velocity") {
    auto v = velocity(a, d.value);
    if (!v) return;
    if (a.track) a.track->default_velocity = *v;
  } else {
    a.unknown("S2009", "default", d.what.name, d.what.span, {"duration", "velocity"});
  }
}

void exec_parallel(Analyzer& a, const ast::ParallelStmt& p, ExecContext ctx, Cursor& cur) {
  eval::ScopePush scope(a);
  const Rational start = cur.position;
  Rational latest = start;
  for (const ast::Stmt& s : p.body.stmts) {
    if (a.stopped) break;
    Cursor copy = cur;
    copy.position = start;
    if (const auto* v = std::get_if<ast::VoiceStmt>(&s.kind)) {
      copy.voice = fresh_voice(a);
      if (!a.check_nesting(s.span)) break;
      eval::NestingGuard nest(a);
      eval::ScopePush inner(a);
      exec_stmts(a, v->body.stmts, ctx, copy);
    } else {
      exec_stmt(a, s, ctx, copy);
    }
    if (copy.position > latest) latest = copy.position;
  }
  cur.position = latest;
}

void exec_at(Analyzer& a, const ast::AtStmt& s, ExecContext ctx, Cursor& cur) {
  auto pos = duration(a, s.position, "a position");
  if (!pos) return;
  if (pos->num < 0) {
    a.err("M4010", s.position.span, "a position cannot be negative");
    return;
  }
  Cursor copy = cur;
  copy.position = *pos;
  block(a, s.body, ctx, copy);
}

void exec_repeat(Analyzer& a, const ast::Stmt& s, const ast::RepeatStmt& r, ExecContext ctx,
                 Cursor& cur) {
  auto n = a.count(r.count);
  if (!n) return;
  for (uint64_t i = 0; i < *n && !a.stopped; ++i) {
    if (!a.step(s.span)) return;
    if (!a.check_nesting(s.span)) return;
    eval::NestingGuard nest(a);
    CursorFields keep(cur);
    eval::ScopePush scope(a);
    exec_stmts(a, r.body.stmts, ctx, cur);
  }
}

void exec_for(Analyzer& a, const ast::Stmt& s, const ast::ForStmt& f, ExecContext ctx,
              Cursor& cur) {
  auto xs = a.iterable(f.iter);
  if (!xs) return;
  const value::SharedList keep_list = *xs;
  for (const value::Value& x : *keep_list) {
    if (a.stopped) return;
    if (!a.step(s.span)) return;
    eval::ScopePush var_scope(a);
    a.declare(f.var.name, x, true);
    if (!a.check_nesting(s.span)) return;
    eval::NestingGuard nest(a);
    CursorFields keep(cur);
    eval::ScopePush scope(a);
    exec_stmts(a, f.body.stmts, ctx, cur);
  }
}

void exec_if(Analyzer& a, const ast::IfStmt& s, ExecContext ctx, Cursor& cur) {
  auto t = a.truth(s.cond);
  if (!t) return;
  if (*t) {
    block(a, s.then, ctx, cur);
  } else if (s.otherwise) {
    block(a, *s.otherwise, ctx, cur);
  }
}

namespace {

Result<int64_t> tuplet_number(Analyzer& a, const ast::Expr& e) {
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

void exec_tuplet(Analyzer& a, const ast::TupletStmt& t, Cursor& cur) {
  auto n = tuplet_number(a, t.n);
  if (!n) return;
  auto m = tuplet_number(a, t.m);
  if (!m) return;
  auto scale = mul(a, cur.time_scale, rat(*m, *n), t.body.span);
  if (!scale) return;
  const Rational saved = cur.time_scale;
  cur.time_scale = *scale;
  block(a, t.body, ExecContext::InstrumentTrack, cur);
  cur.time_scale = saved;
}

void exec_transpose(Analyzer& a, const ast::TransposeStmt& t, Cursor& cur) {
  auto v = a.eval(t.interval);
  if (!v) return;
  if (v->is_number()) {
    a.err_hint("T3006", t.interval.span, "transpose expects an interval",
               fmt::format("write {}st", v->message_display()));
    return;
  }
  if (!v->is(Tag::Interval)) {
    a.err("T3006", t.interval.span,
          fmt::format("transpose expects an interval, found {}", v->type_name()));
    return;
  }
  if (!t.body) {
    cur.transposition += v->real();
    return;
  }
  const double saved = cur.transposition;
  cur.transposition += v->real();
  block(a, *t.body, ExecContext::InstrumentTrack, cur);
  cur.transposition = saved;
}

bool is_pattern_call(const Analyzer& a, const ast::Expr& e) {
  const auto* c = std::get_if<ast::CallExpr>(&e.kind);
  if (c == nullptr) return false;
  auto it = a.globals.find(c->callee.name);
  return it != a.globals.end() && it->second.kind == eval::Global::Kind::Pattern;
}

void exec_pattern_call(Analyzer& a, const ast::CallExpr& c, Span span, ExecContext ctx,
                       Cursor& cur) {
  const eval::Global& g = a.globals.at(c.callee.name);
  const auto& pat = std::get<ast::PatternItem>(*g.item);
  auto bound = a.bind("pattern", c.callee.name, pat.params, c.args, span);
  if (!bound) return;
  if (!a.enter_call(span)) return;
  {
    std::vector<eval::Scope> fresh;
    fresh.push_back(std::move(*bound));
    eval::ScopeSwap swap(a, std::move(fresh), false);
    CursorFields keep(cur);
    exec_stmts(a, pat.body.stmts, ctx, cur);
  }
  --a.call_depth;
}

}  // namespace tonvel_semantics::exec
