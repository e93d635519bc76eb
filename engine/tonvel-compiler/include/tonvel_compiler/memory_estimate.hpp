#pragma once
// The working set a compiled program needs once prepared, roughly, as every
// caller reports it: per scheduled note, per node of the mixing graph (its
// buffers and state) and per track (its instrument's voices). The compile
// puts it in its output; the C library's compile result reports it again
// for a program that studio edits changed.

#include <cstdint>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_compiler {

inline constexpr std::uint64_t kBytesPerEvent = 96;
inline constexpr std::uint64_t kBytesPerGraphNode = 32768;
inline constexpr std::uint64_t kBytesPerTrack = 4194304;

// Bytes for `program` (none without one) with a graph of `graph_nodes`
// nodes: events × 96 + nodes × 32,768 + tracks × 4 MiB, where the events
// are the program's note count and the tracks its track list's length.
std::uint64_t estimated_memory_bytes(const tonvel_ir::music::Program* program, std::uint32_t graph_nodes);

}  // namespace tonvel_compiler
