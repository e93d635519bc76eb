#pragma once
// The built-in functions of the language, one row each, and the built-in
// constants and words; the editor services read them for completion and
// hover. A new built-in is one row of the table (src/builtins/table.cpp) and
// one handler in the file of its family; nothing else lists built-ins.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "value.hpp"

namespace tonvel_semantics::builtins {

class Call;

// Computes one built-in on arguments whose count has been checked; after an
// error, reported through the call, it gives no value.
using Handler = std::optional<value::Value> (*)(Call&);

// The largest argument count of a built-in that takes any number.
inline constexpr uint32_t kAnyCount = UINT32_MAX;

struct Builtin {
  std::string_view name;
  std::string_view signature;  // "len(xs: List) -> Number"
  std::string_view doc;
  uint32_t min_args = 0;
  uint32_t max_args = 0;
  Handler run = nullptr;
};

// The table in its fixed order (the order of hover lookups and of suggestion
// candidates).
std::span<const Builtin> table();

// The entry of that exact name.
const Builtin* find(std::string_view name);

// The value of a built-in constant: pi, tau, on, off, and each mode or
// chord-quality word as a String of itself.
std::optional<value::Value> constant(std::string_view name);

// The 33 bare words that evaluate to themselves: modes, the 15 chord
// qualities, pi, tau, on, off.
std::span<const std::string_view> words();

// The 14 mode names, in mode order.
std::span<const std::string_view> mode_names();
// The chord table's 17 names: major, minor, then the 15 documented qualities.
std::span<const std::string_view> chord_names();

}  // namespace tonvel_semantics::builtins
