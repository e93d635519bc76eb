// The numeric built-ins.

#include "builtins/numbers.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tonvel_semantics::builtins::numbers {
namespace {

using value::Tag;

// With one argument, the candidates are that list's elements, all reported at its span. With
// several arguments, each one is a candidate with its own span.
std::optional<Value> min_max(Call& c, bool is_min) {
  std::vector<std::pair<const Value*, Span>> cands;
  if (c.count() == 1) {
    const ValueList* xs = c.list(0);
    if (!xs) return std::nullopt;
    // An empty list is as if no argument had been given.
    if (xs->empty()) return c.wrong_count();
    for (const Value& x : *xs) cands.emplace_back(&x, c.arg_span(0));
  } else {
    for (size_t i = 0; i < c.count(); ++i) cands.emplace_back(&c.arg(i), c.arg_span(i));
  }
  // cands is not empty here: either the single list was non-empty, or several arguments were
  // given, relying on the table's minimum of one.
  const Value* best = cands.front().first;
  for (size_t i = 1; i < cands.size(); ++i) {
    const Value& x = *cands[i].first;
    auto o = value::compare(x, *best);
    if (!o) {
      return c.fail(
          "T3002", cands[i].second,
          fmt::format("'{}' cannot compare {} with {}", c.name(), x.type_name(), best->type_name()));
    }
    // The comparison is strict, so among equal candidates the earliest stays. min(3, 1, 1) returns
    // the first 1.
    if (is_min ? *o < 0 : *o > 0) best = &x;
  }
  return *best;
}

// A function of one number whose integral results become exact.
std::optional<Value> exact_of(Call& c, double (*f)(double)) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  // finite makes integral results exact and reports a non-finite one at the argument. So
  // floor(2.7) is exact 2 and sqrt(-1) is T3005.
  return c.finite(f(*x), c.arg_span(0));
}

// A function of one number whose results stay floats.
std::optional<Value> float_of(Call& c, double (*f)(double)) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  return c.float_only(f(*x), c.arg_span(0));
}

}  // namespace

std::optional<Value> min(Call& c) { return min_max(c, true); }
std::optional<Value> max(Call& c) { return min_max(c, false); }

std::optional<Value> abs(Call& c) {
  const Value& v = c.arg(0);
  if (v.is(Tag::Exact)) {
    // A non-negative rational is returned as it is. A negative one is negated as 0 - x, and if
    // that overflows, the magnitude comes back as a float.
    if (v.rational().num >= 0) return v;
    auto r = tonvel_ir::time::checked_sub(Rational::integer(0), v.rational());
    if (r) return Value::exact(*r);
    return Value::number(std::fabs(v.rational().to_double()));
  }
  if (v.is(Tag::Float) || v.is(Tag::Interval) || v.is(Tag::Time)) {
    // Interval and Time keep their tag, so abs of a negative interval is still an Interval.
    return Value::of_float_kind(v.tag(), std::fabs(v.real()));
  }
  return c.bad(0, "a Number");
}

std::optional<Value> floor(Call& c) {
  return exact_of(c, [](double x) { return std::floor(x); });
}
std::optional<Value> ceil(Call& c) {
  return exact_of(c, [](double x) { return std::ceil(x); });
}
std::optional<Value> round(Call& c) {
  return exact_of(c, [](double x) { return std::round(x); });
}
std::optional<Value> sqrt(Call& c) {
  return exact_of(c, [](double x) { return std::sqrt(x); });
}

std::optional<Value> pow(Call& c) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  auto y = c.num(1);
  if (!y) return std::nullopt;
  return c.finite(std::pow(*x, *y), c.span());
}

std::optional<Value> sin(Call& c) {
  return float_of(c, [](double x) { return std::sin(x); });
}
std::optional<Value> cos(Call& c) {
  return float_of(c, [](double x) { return std::cos(x); });
}
std::optional<Value> exp(Call& c) {
  return float_of(c, [](double x) { return std::exp(x); });
}
std::optional<Value> ln(Call& c) {
  return float_of(c, [](double x) { return std::log(x); });
}

std::optional<Value> clamp(Call& c) {
  const Value& x = c.arg(0);
  const Value& lo = c.arg(1);
  const Value& hi = c.arg(2);
  auto c_lo = value::compare(x, lo);
  auto c_hi = value::compare(x, hi);
  if (!c_lo || !c_hi) return c.fail("T3002", c.span(), "'clamp' needs three values of the same type");
  // Each bound is compared with x alone, with no check that lo <= hi. clamp(5, 0, 3) gives 3, and
  // a value that cannot be compared with either bound is T3002 at the call.
  if (*c_lo < 0) return lo;
  if (*c_hi > 0) return hi;
  return x;
}

std::optional<Value> lerp(Call& c) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  auto y = c.num(1);
  if (!y) return std::nullopt;
  auto t = c.num(2);
  if (!t) return std::nullopt;
  // A t outside [0, 1] extrapolates: lerp(2, 6, 0.25) is 3 and lerp(2, 6, 2) is 10.
  return Value::number(*x + (*y - *x) * *t);
}

std::optional<Value> db(Call& c) {
  auto x = c.num(0);
  if (!x) return std::nullopt;
  // The negated test also rejects NaN. db(10) is 20 and db(0.5) is about -6.02.
  if (!(*x > 0.0)) return c.fail("T3005", c.arg_span(0), "db(x) needs a positive ratio");
  return Value::gain(20.0 * std::log10(*x));
}

std::optional<Value> linear(Call& c) {
  const Value& g = c.arg(0);
  if (!g.is(Tag::Gain)) return c.bad(0, "a Gain");
  // The inverse of db: a gain of -20 gives 0.1.
  return Value::number(std::pow(10.0, g.real() / 20.0));
}

}  // namespace tonvel_semantics::builtins::numbers
