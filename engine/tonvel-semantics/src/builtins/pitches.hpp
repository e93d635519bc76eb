#pragma once
// The built-ins of pitches: conversions, scales and chords, transposition,
// inversion, key degrees and intervals.

#include <optional>

#include "builtins/call.hpp"

namespace tonvel_semantics::builtins::pitches {

std::optional<Value> hz(Call& c);
std::optional<Value> midi(Call& c);
std::optional<Value> pitch_number(Call& c);
std::optional<Value> scale(Call& c);
std::optional<Value> chord(Call& c);
std::optional<Value> transpose(Call& c);
std::optional<Value> invert(Call& c);
std::optional<Value> degree(Call& c);
std::optional<Value> octave(Call& c);
std::optional<Value> pitch_class(Call& c);
std::optional<Value> interval(Call& c);

}  // namespace tonvel_semantics::builtins::pitches
