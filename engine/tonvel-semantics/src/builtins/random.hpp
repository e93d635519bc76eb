#pragma once
// The seeded random built-ins; all draw from the evaluator's stream, so a
// composition sounds the same on every compile.

#include <optional>

#include "builtins/call.hpp"

namespace tonvel_semantics::builtins::random {

std::optional<Value> random(Call& c);
std::optional<Value> random_int(Call& c);
std::optional<Value> choose(Call& c);
std::optional<Value> shuffle(Call& c);

}  // namespace tonvel_semantics::builtins::random
