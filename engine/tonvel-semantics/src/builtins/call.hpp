#pragma once
// One call of a built-in: the argument count check, the readers of typed
// arguments (each reports T3002 at the argument), and the reports the
// handlers share. Built-ins take positional arguments only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/evaluator.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::builtins {

using tonvel_ir::diag::Span;
using tonvel_ir::time::Rational;
using value::Value;
using value::ValueList;

class Call {
 public:
  Call(eval::Evaluator& a, const Builtin& b, const std::vector<eval::ArgValue>& args, Span span)
      : a_(a), b_(b), args_(args), span_(span) {}

  eval::Evaluator& evaluator() { return a_; }
  std::string_view name() const { return b_.name; }
  // The whole call expression.
  Span span() const { return span_; }
  size_t count() const { return args_.size(); }
  const Value& arg(size_t i) const { return args_[i].value; }
  Span arg_span(size_t i) const { return args_[i].span; }

  // T3002 for argument i, which is not `expected`; gives nothing.
  std::nullopt_t bad(size_t i, std::string_view expected);
  // An error of any code; gives nothing.
  std::nullopt_t fail(std::string_view code, Span at, std::string message);
  // S2005 at the call, with the signature as help; gives nothing.
  std::nullopt_t wrong_count();

  std::optional<double> num(size_t i);
  std::optional<int64_t> integer(size_t i);
  std::optional<Rational> dur(size_t i);
  const ValueList* list(size_t i);
  const std::string* text(size_t i);
  std::optional<double> pitch(size_t i);

  // A float result: not finite is T3005 at `at`; integral below 9e15 is exact.
  std::optional<Value> finite(double x, Span at);
  // A float result that always stays a float.
  std::optional<Value> float_only(double x, Span at);

 private:
  eval::Evaluator& a_;
  const Builtin& b_;
  const std::vector<eval::ArgValue>& args_;
  Span span_;
};

// Runs the built-in of that name on evaluated positional arguments.
std::optional<Value> call(eval::Evaluator& a, std::string_view name,
                          const std::vector<eval::ArgValue>& args, Span call_span);

// A list length against max_list_len; above it aborts with Q6004 (false).
bool checked_len(eval::Evaluator& a, uint64_t length, Span span);

// A text length against max_text_len; above it aborts with Q6009 (false).
// Callers check the length a text would have before they make it.
bool checked_text(eval::Evaluator& a, uint64_t length, Span span);

}  // namespace tonvel_semantics::builtins
