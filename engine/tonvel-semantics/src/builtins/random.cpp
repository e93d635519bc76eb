// The seeded random built-ins.

#include "builtins/random.hpp"

#include <fmt/format.h>

#include <utility>

namespace tonvel_semantics::builtins::random {

__extension__ using i128 = __int128;

std::optional<Value> random(Call& c) {
  return Value::number(static_cast<double>(c.evaluator().rng().next() >> 11) * 0x1.0p-53);
}

std::optional<Value> random_int(Call& c) {
  auto lo = c.integer(0);
  if (!lo) return std::nullopt;
  auto hi = c.integer(1);
  if (!hi) return std::nullopt;
  if (*hi < *lo) {
    return c.fail("T3005", c.span(),
                  fmt::format("random_int needs lo <= hi, found {} and {}", *lo, *hi));
  }
  // The count can exceed 63 bits (up to 2^64 for the full range), so it is
  // taken in 128 bits; the full range uses the raw 64-bit draw.
  auto& rng = c.evaluator().rng();
  const i128 count = static_cast<i128>(*hi) - *lo + 1;
  i128 offset;
  if (count == (static_cast<i128>(1) << 64)) {
    offset = rng.next();
  } else {
    offset = rng.below(static_cast<uint64_t>(count));
  }
  return Value::exact_int(static_cast<int64_t>(static_cast<i128>(*lo) + offset));
}

std::optional<Value> choose(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  if (xs->empty()) return c.fail("T3008", c.arg_span(0), "cannot choose from an empty list");
  return (*xs)[c.evaluator().rng().below(xs->size())];
}

std::optional<Value> shuffle(Call& c) {
  const ValueList* xs = c.list(0);
  if (!xs) return std::nullopt;
  ValueList out = *xs;
  for (size_t i = out.size(); i-- > 1;) {
    size_t j = c.evaluator().rng().below(i + 1);
    std::swap(out[i], out[j]);
  }
  return Value::list(std::move(out));
}

}  // namespace tonvel_semantics::builtins::random
