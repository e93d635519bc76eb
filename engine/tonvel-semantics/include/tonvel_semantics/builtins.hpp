#pragma once
// The 47 built-in functions of the language, the built-in constants, the 14
// scale modes and the chord qualities. Built-ins take positional arguments
// only, check their own argument counts and kinds, and report through the
// evaluator; after an error a call yields no value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_semantics/analyzer.hpp"
#include "tonvel_semantics/value.hpp"

namespace tonvel_semantics::builtins {

struct Builtin {
  std::string_view name;
  std::string_view signature;  // "len(xs: List) -> Number"
  std::string_view doc;
};

// The table in its fixed order (the order of hover lookups and of suggestion
// candidates).
const std::array<Builtin, 47>& table();

// The entry of that exact name.
const Builtin* find(std::string_view name);

// The value of a built-in constant: pi, tau, on, off, and each mode or
// chord-quality word as a String of itself.
std::optional<value::Value> constant(std::string_view name);

// The 14 mode names, in mode-number order.
std::span<const std::string_view> mode_names();
// The chord table's 17 names: major, minor, then the 15 documented qualities.
std::span<const std::string_view> chord_names();
// The 33 bare words that evaluate to themselves: modes, the 15 chord
// qualities, pi, tau, on, off.
std::span<const std::string_view> words();

// The mode number and its steps in semitones above the root.
std::optional<std::pair<uint8_t, std::span<const uint8_t>>> mode_by_name(std::string_view name);
// The steps of a mode number; numbers above 12 give the chromatic steps.
std::span<const uint8_t> mode_steps(uint8_t number);
// The intervals of a chord quality of the chord table.
std::optional<std::span<const uint8_t>> chord_intervals(std::string_view name);

// Runs the built-in of that name on evaluated positional arguments.
std::optional<value::Value> call(eval::Analyzer& a, std::string_view name,
                                 const std::vector<eval::ArgValue>& args,
                                 tonvel_ir::diag::Span call_span);

// A list length against max_list_len; above it aborts with Q6004 (false).
bool checked_len(eval::Analyzer& a, uint64_t length, tonvel_ir::diag::Span span);

}  // namespace tonvel_semantics::builtins
