#pragma once
// The numeric built-ins: comparisons, rounding, powers and functions of one
// number, interpolation, and levels.

#include <optional>

#include "builtins/call.hpp"

namespace tonvel_semantics::builtins::numbers {

std::optional<Value> min(Call& c);
std::optional<Value> max(Call& c);
std::optional<Value> abs(Call& c);
std::optional<Value> floor(Call& c);
std::optional<Value> ceil(Call& c);
std::optional<Value> round(Call& c);
std::optional<Value> sqrt(Call& c);
std::optional<Value> pow(Call& c);
std::optional<Value> sin(Call& c);
std::optional<Value> cos(Call& c);
std::optional<Value> exp(Call& c);
std::optional<Value> ln(Call& c);
std::optional<Value> clamp(Call& c);
std::optional<Value> lerp(Call& c);
std::optional<Value> db(Call& c);
std::optional<Value> linear(Call& c);

}  // namespace tonvel_semantics::builtins::numbers
