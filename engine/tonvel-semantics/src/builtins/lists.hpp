#pragma once
// The built-ins of lists (and the text of any value): length, rhythm
// patterns, reordering, slicing, repetition, joining, search and sums.

#include <optional>

#include "builtins/call.hpp"

namespace tonvel_semantics::builtins::lists {

std::optional<Value> len(Call& c);
std::optional<Value> str(Call& c);
std::optional<Value> euclid(Call& c);
std::optional<Value> reverse(Call& c);
std::optional<Value> rotate(Call& c);
std::optional<Value> take(Call& c);
std::optional<Value> drop(Call& c);
std::optional<Value> cycle(Call& c);
std::optional<Value> concat(Call& c);
std::optional<Value> contains(Call& c);
std::optional<Value> sum(Call& c);

}  // namespace tonvel_semantics::builtins::lists
