// The built-ins of musical durations.

#include "builtins/durations.hpp"

namespace tonvel_semantics::builtins::durations {
namespace {

// Reads the duration argument and multiplies it by factor with overflow checking, reporting any
// overflow at the whole call. dotted passes 3/2 and triplet 2/3, so dotted(1/4) gives 3/8.
std::optional<Value> scaled(Call& c, Rational factor) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  auto r = tonvel_ir::time::checked_mul(*d, factor);
  if (!r) {
    c.evaluator().overflow(c.span());
    return std::nullopt;
  }
  return Value::duration(*r);
}

}  // namespace

std::optional<Value> note_value(Call& c) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  return Value::duration(*d);
}

std::optional<Value> dotted(Call& c) { return scaled(c, *Rational::make(3, 2)); }
std::optional<Value> triplet(Call& c) { return scaled(c, *Rational::make(2, 3)); }

std::optional<Value> seconds(Call& c) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  // A whole note at tempo 120 gives 1 × 240 / 120 = 2 seconds, and a quarter gives 0.5.
  return Value::time(d->to_double() * 240.0 / c.evaluator().music().tempo);
}

std::optional<Value> beats(Call& c) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  eval::Evaluator& a = c.evaluator();
  // Takes the exact product with the integer that signature_at gives for the current position. For
  // example, 1/2 times 4 gives 2.
  auto r = tonvel_ir::time::checked_mul(
      *d, Rational::integer(a.music().signature_at(a.music().position)));
  if (!r) {
    a.overflow(c.span());
    return std::nullopt;
  }
  return Value::exact(*r);
}

}  // namespace tonvel_semantics::builtins::durations
