// The built-ins of musical durations.

#include "builtins/durations.hpp"

namespace tonvel_semantics::builtins::durations {
namespace {

std::optional<Value> scaled(Call& c, Rational factor) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  auto r = tonvel_ir::time::checked_mul(*d, factor);
  if (!r) {
    c.analyzer().overflow(c.span());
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
  return Value::time(d->to_double() * 240.0 / c.analyzer().tempo);
}

std::optional<Value> beats(Call& c) {
  auto d = c.dur(0);
  if (!d) return std::nullopt;
  eval::Analyzer& a = c.analyzer();
  auto r = tonvel_ir::time::checked_mul(*d, Rational::integer(a.signature_at(a.position)));
  if (!r) {
    a.overflow(c.span());
    return std::nullopt;
  }
  return Value::exact(*r);
}

}  // namespace tonvel_semantics::builtins::durations
