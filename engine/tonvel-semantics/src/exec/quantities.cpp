// Values read as musical quantities (durations, velocities, seconds) and the
// exact time arithmetic every statement shares.

#include <fmt/format.h>

#include <array>

#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

using value::Tag;
using value::Value;

// Duration and Exact values give their rational directly. Any other type gets a T3003 error whose
// hint depends on the type: a float is told to write a fraction, and a time is told that seconds
// are a different type.
Result<Rational> duration(Evaluator& a, const ast::Expr& e, std::string_view label) {
  auto v = a.eval(e);
  if (!v) return eval::kStop;
  if (v->is(Tag::Duration) || v->is(Tag::Exact)) return v->rational();
  std::string help;
  if (v->is(Tag::Float)) {
    help = "write the duration as an exact fraction, for example 3/8 instead of 0.375";
  } else if (v->is(Tag::Time)) {
    help = "musical durations are fractions of a whole note (1/4), bars or beats; seconds are a "
           "different type";
  } else {
    help = "for example: 1/4, 3/8, 2bars, 1beat, dotted(1/4)";
  }
  return a.err_hint("T3003", e.span,
                    fmt::format("{} must be a musical duration, found {} ({})", label,
                                v->type_name(), v->message_display()),
                    std::move(help));
}

Result<double> velocity(Evaluator& a, const ast::Expr& e) {
  auto v = a.eval(e);
  if (!v) return eval::kStop;
  if (!v->is_number()) {
    return a.err("T3006", e.span,
                 fmt::format("velocity is a number in [0, 1], found {}", v->type_name()));
  }
  const double x = v->number_as_double();
  // The test is written negated so NaN is refused too; both bounds are inclusive.
  if (!(x >= 0.0 && x <= 1.0)) {
    return a.err_hint("M4008", e.span, fmt::format("velocity {} is outside [0, 1]", v->message_display()),
                      "velocity is linear: 0 is silent, 1 is the loudest; MIDI 100 is about 0.79");
  }
  return x;
}

Result<double> time(Evaluator& a, const ast::Expr& e, std::string_view label) {
  auto v = a.eval(e);
  if (!v) return eval::kStop;
  // The value is first converted to seconds, and on failure the stop value is passed on. The
  // resulting time must be zero or more.
  auto s = canonical(a, tonvel_ir::registry::ParamUnit::Seconds, *v, e.span, label);
  if (!s) return eval::kStop;
  if (*s < 0.0) return a.err("T3005", e.span, fmt::format("{} cannot be negative", label));
  return *s;
}

Result<Rational> add(Evaluator& a, Rational x, Rational y, Span span) {
  // checked_add gives nothing on overflow, and a.overflow turns that into an error at span.
  if (auto r = tonvel_ir::time::checked_add(x, y)) return *r;
  return a.overflow(span);
}

Result<Rational> mul(Evaluator& a, Rational x, Rational y, Span span) {
  if (auto r = tonvel_ir::time::checked_mul(x, y)) return *r;
  return a.overflow(span);
}

Rational rat(int64_t n, int64_t d) {
  if (auto r = Rational::make(n, d)) return *r;
  return Rational{1, 1};
}

std::optional<Articulation> articulation_by_name(std::string_view name) {
  // A linear search over every articulation that compares the model's names exactly; an unknown
  // name gives nothing.
  for (Articulation a : kArticulations) {
    if (tonvel_ir::music::articulation_name(a) == name) return a;
  }
  return std::nullopt;
}

std::vector<std::string_view> articulation_names() {
  std::vector<std::string_view> out;
  // The names come in enum order, the same as kArticulations.
  for (Articulation a : kArticulations) out.push_back(tonvel_ir::music::articulation_name(a));
  return out;
}

}  // namespace tonvel_semantics::exec
