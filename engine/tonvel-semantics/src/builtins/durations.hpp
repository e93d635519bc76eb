#pragma once
// The built-ins of musical durations and their lengths in time.

#include <optional>

#include "builtins/call.hpp"

namespace tonvel_semantics::builtins::durations {

std::optional<Value> note_value(Call& c);
std::optional<Value> dotted(Call& c);
std::optional<Value> triplet(Call& c);
std::optional<Value> seconds(Call& c);
std::optional<Value> beats(Call& c);

}  // namespace tonvel_semantics::builtins::durations
