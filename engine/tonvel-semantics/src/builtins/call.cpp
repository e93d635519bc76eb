// Running a built-in: the count check against its row, then its handler.

#include "builtins/call.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tonvel_semantics::builtins {

using value::Tag;

// Reports argument i with T3002, naming the expected kind, the found type and its display cut to
// message size, with the signature as hint. It returns nullopt so that an accessor can return it
// directly.
std::nullopt_t Call::bad(size_t i, std::string_view expected) {
  const Value& v = args_[i].value;
  a_.err_hint("T3002", args_[i].span,
              fmt::format("'{}' expects {}, found {} ({})", b_.name, expected, v.type_name(),
                          v.message_display()),
              fmt::format("signature: {}", b_.signature));
  return std::nullopt;
}

// Reports under any code and returns nullopt, so a handler can write `return fail(...)`.
std::nullopt_t Call::fail(std::string_view code, Span at, std::string message) {
  a_.err(code, at, std::move(message));
  return std::nullopt;
}

std::nullopt_t Call::wrong_count() {
  a_.err_hint("S2005", span_, fmt::format("wrong number of arguments for '{}'", b_.name),
              fmt::format("signature: {}", b_.signature));
  return std::nullopt;
}

// An exact Number becomes numerator ÷ denominator, e.g. exact 1/3 gives about 0.333.
std::optional<double> Call::num(size_t i) {
  const Value& v = args_[i].value;
  if (v.is_number()) return v.number_as_double();
  return bad(i, "a Number");
}

// Exact 3 and float 3.0 both pass; 2.5 is reported as not an integer.
std::optional<int64_t> Call::integer(size_t i) {
  if (auto n = value::integer_value(args_[i].value)) return n;
  return bad(i, "an integer");
}

std::optional<Rational> Call::dur(size_t i) {
  const Value& v = args_[i].value;
  // An exact Number counts as whole notes here, so a plain 1/4 passes as a quarter.
  if (v.is(Tag::Duration) || v.is(Tag::Exact)) return v.rational();
  return bad(i, "a Duration");
}

const ValueList* Call::list(size_t i) {
  const Value& v = args_[i].value;
  if (v.is(Tag::List)) return &v.items();
  // The nullopt from bad is dropped; the null pointer is what tells the handler the check failed.
  bad(i, "a List");
  return nullptr;
}

const std::string* Call::text(size_t i) {
  const Value& v = args_[i].value;
  if (v.is(Tag::Str)) return &v.text();
  bad(i, "a name such as minor or maj7");
  return nullptr;
}

std::optional<double> Call::pitch(size_t i) {
  const Value& v = args_[i].value;
  if (v.is(Tag::Pitch)) return v.real();
  return bad(i, "a Pitch");
}

// A non-finite result reports T3005. A whole result below 9e15 in magnitude becomes an exact
// Number, e.g. 4.0 gives exact 4, while 2.5 stays a float.
std::optional<Value> Call::finite(double x, Span at) {
  if (!std::isfinite(x)) {
    return fail("T3005", at, fmt::format("'{}' is not defined for this argument", b_.name));
  }
  if (std::fabs(x) < 9e15 && x == std::trunc(x)) {
    return Value::exact_int(static_cast<int64_t>(x));
  }
  return Value::number(x);
}

// Like finite, except that a whole result such as 4.0 stays a float.
std::optional<Value> Call::float_only(double x, Span at) {
  if (!std::isfinite(x)) {
    return fail("T3005", at, fmt::format("'{}' is not defined for this argument", b_.name));
  }
  return Value::number(x);
}

bool checked_len(eval::Evaluator& a, uint64_t length, Span span) {
  // A length equal to the limit still passes; anything above it aborts with Q6004.
  if (length <= a.limits().max_list_len) return true;
  a.abort("Q6004", span, fmt::format("lists are limited to {} elements", a.limits().max_list_len));
  return false;
}

bool checked_text(eval::Evaluator& a, uint64_t length, Span span) {
  if (length <= a.limits().max_text_len) return true;
  a.abort("Q6009", span, fmt::format("texts are limited to {} bytes", a.limits().max_text_len));
  return false;
}

std::optional<Value> call(eval::Evaluator& a, std::string_view name,
                          const std::vector<eval::ArgValue>& args, Span call_span) {
  const Builtin* b = find(name);
  if (!b) {
    a.err("S2001", call_span, fmt::format("unknown function '{}'", name));
    return std::nullopt;
  }
  Call c(a, *b, args, call_span);
  // The count is checked before the handler runs, so a handler may read arguments 0 to min_args −
  // 1 without checking args.size().
  if (args.size() < b->min_args || args.size() > b->max_args) return c.wrong_count();
  return b->run(c);
}

}  // namespace tonvel_semantics::builtins
