// The built-ins of lists.

#include "builtins/lists.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tonvel_semantics::builtins::lists {
namespace {

using value::Tag;

// In euclid, i × hits is taken in 128 bits because both factors can reach the 64-bit range before
// the modulo.
__extension__ using i128 = __int128;

// take() and drop(): the list and its split point, clamped to the list.
std::optional<std::pair<const ValueList*, ptrdiff_t>> split_point(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  auto n = c.integer(1);
  if (!n) return std::nullopt;
  // n is clamped to [0, size]. A negative n takes nothing and drops nothing; n = 5 on a 3-element
  // list takes all of it and drops all of it.
  return std::pair{
      xs, static_cast<ptrdiff_t>(std::clamp<int64_t>(*n, 0, static_cast<int64_t>(xs->size())))};
}

}  // namespace

std::optional<Value> len(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  return Value::exact_int(static_cast<int64_t>(xs->size()));
}

std::optional<Value> str(Call& c) {
  // Built with the text limit in force: a huge list stops the writing early.
  const uint64_t limit = c.evaluator().limits().max_text_len;
  auto text = c.arg(0).display_within(limit);
  if (!text) {
    // display_within gives nothing only when the text would pass the limit. Passing limit + 1
    // therefore makes checked_text report Q6009 at the call.
    checked_text(c.evaluator(), limit + 1, c.span());
    return std::nullopt;
  }
  return Value::str(*text);
}

std::optional<Value> euclid(Call& c) {
  auto hits = c.integer(0);
  if (!hits) return std::nullopt;
  auto steps = c.integer(1);
  if (!steps) return std::nullopt;
  // These are rejected before the length check, so negative steps are never cast to an unsigned
  // length.
  if (*steps < *hits || *hits < 0 || *steps < 1) {
    return c.fail("T3005", c.span(),
                  fmt::format("euclid needs 0 <= hits <= steps and steps > 0, found {} and {}",
                              *hits, *steps));
  }
  if (!checked_len(c.evaluator(), static_cast<uint64_t>(*steps), c.span())) return std::nullopt;
  ValueList out;
  out.reserve(static_cast<size_t>(*steps));
  for (int64_t i = 0; i < *steps; ++i) {
    // Step i is a hit when i × hits mod steps is below hits. For 3 hits over 8 steps the residues
    // are 0 3 6 1 4 7 2 5, which gives hits at steps 0, 3 and 6.
    out.push_back(Value::boolean(static_cast<i128>(i) * *hits % *steps < *hits));
  }
  return Value::list(std::move(out));
}

std::optional<Value> reverse(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  return Value::list(ValueList(xs->rbegin(), xs->rend()));
}

std::optional<Value> rotate(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  auto n = c.integer(1);
  if (!n) return std::nullopt;
  // An empty list returns early because the modulo by len below would divide by zero.
  if (xs->empty()) return Value::list(ValueList{});
  const auto len = static_cast<int64_t>(xs->size());
  // Folds any n, negative ones included, into [0, len). With len 4, n = -1 gives 3 (a right
  // rotation by one) and n = 6 gives 2.
  const auto k = static_cast<size_t>(((*n % len) + len) % len);
  ValueList out(xs->begin() + static_cast<ptrdiff_t>(k), xs->end());
  out.insert(out.end(), xs->begin(), xs->begin() + static_cast<ptrdiff_t>(k));
  return Value::list(std::move(out));
}

std::optional<Value> take(Call& c) {
  auto s = split_point(c);
  if (!s) return std::nullopt;
  return Value::list(ValueList(s->first->begin(), s->first->begin() + s->second));
}

std::optional<Value> drop(Call& c) {
  auto s = split_point(c);
  if (!s) return std::nullopt;
  return Value::list(ValueList(s->first->begin() + s->second, s->first->end()));
}

std::optional<Value> cycle(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  auto n = c.integer(1);
  if (!n) return std::nullopt;
  // An empty list would make the modulo below divide by zero, and a negative n would become a huge
  // unsigned length.
  if (xs->empty() || *n < 0) {
    return c.fail("T3005", c.span(), "cycle needs a non-empty list and a non-negative length");
  }
  if (!checked_len(c.evaluator(), static_cast<uint64_t>(*n), c.span())) return std::nullopt;
  ValueList out;
  out.reserve(static_cast<size_t>(*n));
  // Element i is xs[i mod size], so [a, b] with n = 5 gives a b a b a.
  for (int64_t i = 0; i < *n; ++i) out.push_back((*xs)[static_cast<size_t>(i) % xs->size()]);
  return Value::list(std::move(out));
}

std::optional<Value> concat(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  const ValueList* ys = c.list(1);
  if (!ys) return std::nullopt;
  // The combined length is checked before xs is copied.
  if (!checked_len(c.evaluator(), xs->size() + ys->size(), c.span())) return std::nullopt;
  ValueList out = *xs;
  out.insert(out.end(), ys->begin(), ys->end());
  return Value::list(std::move(out));
}

std::optional<Value> contains(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  const Value& x = c.arg(1);
  // Equality means value::equal. The search stops at the first match, and an empty list gives
  // false.
  return Value::boolean(
      std::any_of(xs->begin(), xs->end(), [&](const Value& e) { return value::equal(e, x); }));
}

std::optional<Value> sum(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  // An empty list gives exact 0 whatever element type it was meant to hold. A one-element list
  // returns its element without any type check.
  if (xs->empty()) return Value::exact_int(0);
  eval::Evaluator& a = c.evaluator();
  const auto add = tonvel_parser::ast::BinOp::Add;
  Value acc = xs->front();
  for (size_t i = 1; i < xs->size(); ++i) {
    const Value& x = (*xs)[i];
    // A sum of texts joins them; the joined text is checked before it is made.
    if (!checked_text(a, value::text_result_len(add, acc, x), c.span())) return std::nullopt;
    value::OpResult r = value::arithmetic(add, std::move(acc), x);
    if (auto* v = std::get_if<Value>(&r)) {
      // When the addition yields a list, its length is held to max_list_len and reported at the
      // list argument.
      if (v->is(Tag::List) && !checked_len(a, v->items().size(), c.arg_span(0))) {
        return std::nullopt;
      }
      acc = std::move(*v);
      continue;
    }
    // r holds an OpError here. An Overflow is reported through the evaluator; any other error
    // becomes T3002.
    if (std::holds_alternative<value::Overflow>(std::get<value::OpError>(r))) {
      a.overflow(c.arg_span(0));
      return std::nullopt;
    }
    return c.fail("T3002", c.arg_span(0),
                  fmt::format("cannot sum {} and {}", acc.type_name(), x.type_name()));
  }
  return acc;
}

}  // namespace tonvel_semantics::builtins::lists
