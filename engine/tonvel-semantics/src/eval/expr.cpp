// Evaluation of expressions into values.

#include <fmt/format.h>

#include <cmath>

#include "builtins/call.hpp"
#include "eval/evaluator.hpp"
#include "eval/guards.hpp"

namespace tonvel_semantics::eval {
namespace {

using value::Tag;
using BinOp = ast::BinOp;

__extension__ using i128 = __int128;

// Two returns rather than one conditional expression: each value is then
// built where the result goes instead of in a temporary that is copied.
[[nodiscard]] Result<Value> number_of(const ast::NumberExpr& n) {
  if (n.value.is_int()) return Value::exact_int(n.value.int_value);
  return Value::number(n.value.float_value);
}

// Semitone of each letter C D E F G A B above C.
constexpr int kLetterSteps[7] = {0, 2, 4, 5, 7, 9, 11};

// A number of bars or beats in whole notes, under the time signature in
// force where the running statement stands; nothing when it leaves the
// exact range. Kept out of line: plain numbers are the evaluator's hot path.
[[gnu::noinline]] std::optional<Rational> bars_or_beats(const MusicContext& m,
                                                        const ast::NumberExpr& n, bool bars) {
  std::optional<Rational> amount = n.value.is_int()
                                       ? std::optional(Rational::integer(n.value.int_value))
                                       : tonvel_ir::time::approximate(40320, n.value.as_double());
  if (!amount) return std::nullopt;
  const SignatureAt* sig = m.signature_point_at(m.position);
  const uint32_t num = sig ? sig->numerator : 4;
  const uint32_t den = sig ? sig->denominator : 4;
  auto unit = bars ? Rational::make(num, den) : Rational::make(1, den);
  return unit ? tonvel_ir::time::checked_mul(*amount, *unit) : std::nullopt;
}

}  // namespace

Evaluator::Evaluator(const modules::ModuleSet& modules_in, resolve::Globals globals_in,
                     Limits limits_in)
    : scopes_(1),
      modules_(&modules_in),
      globals_(std::move(globals_in)),
      limits_(limits_in),
      step_budget_(limits_in.max_steps) {}

const MusicContext& Evaluator::music() const {
  // Evaluation outside a composition sees the start of an empty one.
  static const MusicContext kNone;
  return music_ != nullptr ? *music_ : kNone;
}

std::unexpected<Stop> Evaluator::nesting_too_deep(Span span) {
  return abort(
      "Q6003", span,
      fmt::format("blocks, calls and expressions are nested deeper than {} levels", kMaxNesting));
}

Result<Value> Evaluator::eval(const ast::Expr& e) {
  if (!check_nesting(e.span)) return kStop;
  NestingGuard guard(*this);
  // The most frequent kinds without the general dispatch, whose call through
  // a table costs more than the work of a name or a number.
  using K = ast::ExprKind;
  switch (e.kind.index()) {
    case ast::kIndexOf<ast::BinaryExpr, K>:
      return eval_binary(ast::get_known<ast::BinaryExpr>(e.kind), e.span);
    case ast::kIndexOf<ast::IdentExpr, K>:
      return lookup_ident(e, ast::get_known<ast::IdentExpr>(e.kind));
    case ast::kIndexOf<ast::NumberExpr, K>:
      return eval_number(ast::get_known<ast::NumberExpr>(e.kind), e.span);
    case ast::kIndexOf<ast::CallExpr, K>:
      return call(ast::get_known<ast::CallExpr>(e.kind), e.span);
    default:
      return eval_inner(e);
  }
}

Result<Value> Evaluator::eval_inner(const ast::Expr& e) {
  const Span span = e.span;
  return ast::visit(
      [&](const auto& k) -> Result<Value> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::NumberExpr>) {
          return eval_number(k, span);
        } else if constexpr (std::is_same_v<K, ast::StrExpr>) {
          return Value::str(k.value);
        } else if constexpr (std::is_same_v<K, ast::BoolExpr>) {
          return Value::boolean(k.value);
        } else if constexpr (std::is_same_v<K, ast::NoteExpr>) {
          const auto& n = k.note;
          return Value::pitch(kLetterSteps[n.letter % 7] + n.accidental + 12.0 * (n.octave + 1));
        } else if constexpr (std::is_same_v<K, ast::PitchClassExpr>) {
          return Value::pitch_class(k.pitch_class.letter, k.pitch_class.accidental);
        } else if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          return lookup_ident(e, k);
        } else if constexpr (std::is_same_v<K, ast::ListExpr>) {
          value::ValueList items;
          items.reserve(k.items.size());
          for (const ast::Expr& x : k.items) {
            auto v = eval(x);
            if (!v) return kStop;
            items.push_back(std::move(*v));
          }
          return Value::list(std::move(items));
        } else if constexpr (std::is_same_v<K, ast::RangeExpr>) {
          return eval_range(k, span);
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          return eval_unary(k, span);
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          return eval_binary(k, span);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          return call(k, span);
        } else if constexpr (std::is_same_v<K, ast::IndexExpr>) {
          return eval_index(k);
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          return eval_member(k, span);
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          auto c = truth(*k.cond);
          if (!c) return kStop;
          return eval(*c ? *k.then : *k.otherwise);
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          return eval(*k.inner);
        } else {
          // An error expression left by the parser: already reported there.
          static_assert(std::is_same_v<K, ast::ErrorExpr>);
          return kStop;
        }
      },
      e.kind);
}

Result<Value> Evaluator::eval_number(const ast::NumberExpr& n, Span span) {
  using U = tonvel_lexer::UnitSuffix;
  if (!n.unit) return number_of(n);
  const double x = n.value.as_double();
  switch (n.unit->value) {
    case U::Bpm:
      return Value::tempo(x);
    case U::Hz:
      return Value::frequency(x);
    case U::KHz:
      return Value::frequency(x * 1000.0);
    case U::Db:
      return Value::gain(x);
    case U::Ms:
      return Value::time(x / 1000.0);
    case U::S:
      return Value::time(x);
    case U::St:
      return Value::interval(x);
    case U::Cents:
      return Value::interval(x / 100.0);
    case U::Deg:
      return Value::angle(x);
    case U::Percent:
      if (n.value.is_int()) return Value::exact(*Rational::make(n.value.int_value, 100));
      return Value::number(x / 100.0);
    case U::Bars:
    case U::Beats: {
      auto r = bars_or_beats(music(), n, n.unit->value == U::Bars);
      if (!r) return overflow(span);
      return Value::duration(*r);
    }
  }
  return number_of(n);
}

Result<Value> Evaluator::eval_range(const ast::RangeExpr& r, Span span) {
  auto a = eval(*r.start);
  if (!a) return kStop;
  auto b = eval(*r.end);
  if (!b) return kStop;
  auto lo = value::integer_value(*a);
  auto hi = value::integer_value(*b);
  if (!lo || !hi) {
    return err(
        "T3001", span,
        fmt::format("a range needs two integers, found {} and {}", a->type_name(), b->type_name()));
  }
  i128 end = static_cast<i128>(*hi) + (r.inclusive ? 1 : 0);
  if (end > INT64_MAX) end = INT64_MAX;  // the inclusive end saturates
  i128 n = end - *lo;
  const uint64_t count = n <= 0 ? 0 : static_cast<uint64_t>(n);
  if (count > limits_.max_list_len) {
    return abort("Q6004", span,
                 fmt::format("this range has {} elements; lists are limited to {}", count,
                             limits_.max_list_len));
  }
  value::ValueList items;
  items.reserve(count);
  for (uint64_t i = 0; i < count; ++i)
    items.push_back(Value::exact_int(*lo + static_cast<int64_t>(i)));
  return Value::list(std::move(items));
}

Result<Value> Evaluator::eval_unary(const ast::UnaryExpr& u, Span span) {
  auto v = eval(*u.operand);
  if (!v) return kStop;
  if (u.op == ast::UnaryOp::Not) {
    if (v->is(Tag::Bool)) return Value::boolean(!v->as_bool());
    return err("T3001", u.operand->span,
               fmt::format("'not' needs a Bool, found {}", v->type_name()));
  }
  switch (v->tag()) {
    case Tag::Exact: {
      auto r = tonvel_ir::time::checked_sub(Rational::integer(0), v->rational());
      if (r) return Value::exact(*r);
      return Value::number(-v->rational().to_double());
    }
    case Tag::Float:
    case Tag::Interval:
    case Tag::Time:
    case Tag::Gain:
    case Tag::Angle:
      return Value::of_float_kind(v->tag(), -v->real());
    case Tag::Duration: {
      auto r = tonvel_ir::time::checked_sub(Rational::integer(0), v->rational());
      if (!r) return overflow(span);
      return Value::duration(*r);
    }
    default:
      return err("T3001", span, fmt::format("cannot negate a {}", v->type_name()));
  }
}

// Inline into both callers: a call's setup would cost as much as reading.
[[gnu::always_inline]] inline bool Evaluator::exact_operand(const ast::Expr& e, Rational& out,
                                                           Var*& var) {
  if (const auto* id = std::get_if<ast::IdentExpr>(&e.kind)) {
    Var* found = local_at(id->slot, id->name);
    if (found == nullptr || !found->value.is(Tag::Exact)) return false;
    out = found->value.rational_by_words();
    var = found;
    return true;
  }
  if (const auto* n = std::get_if<ast::NumberExpr>(&e.kind)) {
    if (n->unit || !n->value.is_int()) return false;
    out = Rational::integer(n->value.int_value);
    return true;
  }
  return false;
}

namespace {

// Whether the operand is the plain name. Byte by byte: names are a few
// bytes long, and a call to memcmp would cost more than the comparison.
bool names(const ast::Expr& operand, std::string_view name) {
  const auto* id = std::get_if<ast::IdentExpr>(&operand.kind);
  if (id == nullptr || id->name.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (id->name[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

bool Evaluator::assign_exact(const ast::AssignStmt& as) {
  const ast::Ident& target = as.target;
  const auto* b = std::get_if<ast::BinaryExpr>(&as.value.kind);
  // Evaluating the value would nest one level for it and one for its
  // operands; at the limit the general path reports it.
  if (b == nullptr || b->op < BinOp::Add || nesting_ + 1 >= kMaxNesting) return false;
  Rational x;
  Rational y;
  Var* left = nullptr;
  Var* right = nullptr;
  if (!exact_operand(*b->left, x, left) || !exact_operand(*b->right, y, right)) return false;
  const auto z = value::exact_arith(b->op, x, y);
  if (!z) return false;
  // Nothing was declared since the operands were found, so their variables
  // still stand; the target is usually one of them (`i = i + 1`). In a
  // frame of slots it is at hand.
  Var* var = in_slots()                                          ? local_at(as.slot, target.name)
             : left != nullptr && names(*b->left, target.name)   ? left
             : right != nullptr && names(*b->right, target.name) ? right
                                                                 : local(target.name);
  if (var == nullptr || var->constant) return false;
  var->value.set_exact(*z);
  return true;
}

Result<Value> Evaluator::eval_binary(const ast::BinaryExpr& b, Span span) {
  // Taken now: evaluating the operands may run other assignments.
  const ast::AssignStmt* target = &b == join_onto_variable_ ? join_target_ : nullptr;
  join_onto_variable_ = nullptr;
  // Arithmetic between local variables and whole-number literals holding
  // exact numbers, the counters of loops: the operands are read in place,
  // without evaluating them into values. Reading them has no effect, so
  // whatever this path leaves (another kind of operand, a failing or
  // inexact result, an operand that would pass the nesting limit) the
  // general path evaluates from the start.
  if (b.op >= BinOp::Add && nesting_ < kMaxNesting) {
    Rational x;
    Rational y;
    Var* read = nullptr;
    if (exact_operand(*b.left, x, read) && exact_operand(*b.right, y, read)) {
      if (auto z = value::exact_arith(b.op, x, y)) return Value::exact(*z);
    }
  }
  return eval_binary_general(b, span, target);
}

Result<Value> Evaluator::eval_binary_general(const ast::BinaryExpr& b, Span span,
                                             const ast::AssignStmt* target) {
  if (b.op == BinOp::Or || b.op == BinOp::And) {
    auto l = truth(*b.left);
    if (!l) return kStop;
    if (*l == (b.op == BinOp::Or)) return Value::boolean(*l);
    auto r = truth(*b.right);
    if (!r) return kStop;
    return Value::boolean(*r);
  }
  auto l = eval(*b.left);
  if (!l) return kStop;
  auto r = eval(*b.right);
  if (!r) return kStop;
  switch (b.op) {
    case BinOp::Eq:
      return Value::boolean(value::equal(*l, *r));
    case BinOp::Ne:
      return Value::boolean(!value::equal(*l, *r));
    case BinOp::Lt:
    case BinOp::Le:
    case BinOp::Gt:
    case BinOp::Ge: {
      auto o = value::compare(*l, *r);
      if (!o) {
        return err("T3001", span,
                   fmt::format("cannot compare {} with {}", l->type_name(), r->type_name()));
      }
      switch (b.op) {
        case BinOp::Lt:
          return Value::boolean(*o < 0);
        case BinOp::Le:
          return Value::boolean(*o <= 0);
        case BinOp::Gt:
          return Value::boolean(*o > 0);
        default:
          return Value::boolean(*o >= 0);
      }
    }
    default:
      break;
  }
  // Exact numbers, the common case of counters and loops: the result is
  // made directly, without the dispatch between kinds. Division by zero and
  // results beyond the exact range go the general way below.
  if (l->is(Tag::Exact) && r->is(Tag::Exact)) {
    if (auto x = value::exact_arith(b.op, l->rational(), r->rational())) return Value::exact(*x);
  }
  // A joined text is checked before it is made: doubling a text in a loop
  // would otherwise exhaust memory before any check after the fact.
  if (!builtins::checked_text(*this, value::text_result_len(b.op, *l, *r), span)) return kStop;
  // Joining onto the variable being assigned (`s = s + x`): the variable
  // gives its value up to the join, so a text or list that nothing else
  // holds grows in place instead of being copied on every turn of a loop;
  // it gets the value back when the join fails (as a copy: the message
  // below still names the operand's type, which reads a list's elements).
  const bool grows = l->is(Tag::Str) || l->is(Tag::List);
  const ast::IdentExpr* left = target && grows ? &ast::get<ast::IdentExpr>(b.left->kind) : nullptr;
  Var* lender = nullptr;
  if (left != nullptr && in_slots()) {
    lender = left->slot == target->slot ? local_at(left->slot, left->name) : nullptr;
  } else if (left != nullptr && left->name == target->target.name) {
    lender = local(left->name);
  }
  if (lender && lender->constant) lender = nullptr;
  value::OpResult res;
  if (lender) {
    lender->value = Value();
    res = value::arithmetic(b.op, std::move(*l), *r);
    if (!std::holds_alternative<Value>(res)) lender->value = *l;
  } else {
    res = value::arithmetic(b.op, *l, *r);
  }
  if (auto* v = std::get_if<Value>(&res)) {
    if (v->is(Tag::List) && v->items().size() > limits_.max_list_len) {
      return abort("Q6004", span,
                   fmt::format("lists are limited to {} elements", limits_.max_list_len));
    }
    return std::move(*v);
  }
  const auto& e = std::get<value::OpError>(res);
  std::string msg = fmt::format("cannot apply '{}' to {} and {}", value::op_symbol(b.op),
                                l->type_name(), r->type_name());
  if (const auto* m = std::get_if<value::Message>(&e)) {
    return err_hint("T3001", span, std::move(msg), m->text);
  }
  if (std::holds_alternative<value::Unsupported>(e)) return err("T3001", span, std::move(msg));
  if (std::holds_alternative<value::DivisionByZero>(e)) {
    return err("T3007", b.right->span, "division by zero");
  }
  return overflow(span);
}

Result<Value> Evaluator::eval_index(const ast::IndexExpr& ix) {
  auto base = eval(*ix.base);
  if (!base) return kStop;
  auto index = eval(*ix.index);
  if (!index) return kStop;
  if (!base->is(Tag::List)) {
    return err("T3001", ix.base->span,
               fmt::format("only lists can be indexed, found {}", base->type_name()));
  }
  auto i = value::integer_value(*index);
  if (!i) {
    return err("T3001", ix.index->span,
               fmt::format("a list index is an integer, found {}", index->type_name()));
  }
  const auto& xs = base->items();
  const auto len = static_cast<int64_t>(xs.size());
  int64_t at = *i < 0 ? *i + len : *i;
  if (at < 0 || at >= len) {
    return err_hint("T3008", ix.index->span,
                    fmt::format("index {} is outside the list of {} elements", *i, len),
                    "indices start at 0; negative indices count from the end");
  }
  return xs[static_cast<size_t>(at)];
}

Result<Value> Evaluator::eval_member(const ast::MemberExpr& m, Span span) {
  auto base = eval(*m.base);
  if (!base) return kStop;
  const std::string_view name = m.name.name;
  if (base->is(Tag::List)) {
    const auto& xs = base->items();
    if (name == "len") return Value::exact_int(static_cast<int64_t>(xs.size()));
    if (name == "first" || name == "last") {
      if (xs.empty()) return err("T3008", span, "the list is empty");
      return name == "first" ? xs.front() : xs.back();
    }
  }
  if (base->is(Tag::Pitch)) {
    const double p = base->real();
    if (name == "hz") return Value::frequency(value::pitch_hz(p));
    if (name == "midi") return Value::number(p);
    if (name == "class") return Value::exact_int(value::pitch_class_number(p));
    if (name == "octave") return Value::exact_int(value::pitch_octave(p));
  }
  const char* members = base->is(Tag::List)    ? "len, first, last"
                        : base->is(Tag::Pitch) ? "midi, octave, class, hz"
                                               : "none";
  return err_hint("T3013", m.name.span,
                  fmt::format("{} has no member '{}'", base->type_name(), name),
                  fmt::format("available members: {}", members));
}

}  // namespace tonvel_semantics::eval
