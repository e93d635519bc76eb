#pragma once
// The loop check of bus routing: a depth-first search over the buses, whose
// targets are the buses named by their sends (in order) and then by their
// output. Audio cannot feed back into itself, so any loop is an error.

#include <cstdint>
#include <optional>
#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_compiler::graph::bus_cycle {

enum class State : std::uint8_t { Unvisited, OnPath, Done };

// The search from `bus`, which must be Unvisited. Every bus index named by
// the buses' routing must be valid (checked before). Returns the first loop
// met, as bus indices from the first bus of the loop round to it again
// (["A", "B", "A"]), or nothing; then every bus reached is Done. `state`
// holds one entry per bus and carries over between calls.
//
// The search keeps its own stack rather than recursing, so a long chain of
// buses cannot overflow the thread's stack.
std::optional<std::vector<std::uint32_t>> visit(std::uint32_t bus,
                                                const std::vector<tonvel_ir::music::Bus>& buses,
                                                std::vector<State>& state);

}  // namespace tonvel_compiler::graph::bus_cycle
