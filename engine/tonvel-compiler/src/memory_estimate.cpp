/*
 * Estimates memory as a fixed cost per graph node plus, when a program exists, costs per note and
 * per track.
 */
#include "tonvel_compiler/memory_estimate.hpp"

namespace tonvel_compiler {

std::uint64_t estimated_memory_bytes(const tonvel_ir::music::Program* program, std::uint32_t graph_nodes) {
  std::uint64_t bytes = kBytesPerGraphNode * graph_nodes;
  if (program != nullptr) {
    bytes += program->stats.notes * kBytesPerEvent + program->tracks.size() * kBytesPerTrack;
  }
  return bytes;
}

}  // namespace tonvel_compiler
