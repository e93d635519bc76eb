#include "memory_estimate.hpp"

namespace tonvel_compiler {

namespace music = tonvel_ir::music;

namespace {

// Charged per node of the mixing graph.
constexpr std::uint64_t kBytesPerGraphNode = 32768;

}  // namespace

std::uint64_t estimated_memory_bytes(const music::Program* program, std::uint32_t graph_nodes) {
  std::uint64_t bytes = 0;
  if (program != nullptr) {
    bytes += sizeof(music::Program);
    for (const auto& track : program->tracks) {
      bytes += sizeof(music::Track);
      bytes += track.notes.size() * sizeof(music::NoteEvent);
      for (const auto& note : track.notes) bytes += note.bend.size() * sizeof(music::BendPoint);
      bytes += track.clips.size() * sizeof(music::AudioClip);
      bytes += track.effects.size() * sizeof(music::EffectSpec);
      for (const auto& lane : track.automation) {
        bytes += lane.points.size() * sizeof(music::AutomationPoint);
      }
    }
    bytes += program->buses.size() * sizeof(music::Bus);
    bytes += program->markers.size() * sizeof(music::Marker);
    bytes += program->tempo_map.points.size() * sizeof(tonvel_ir::time::TempoPoint);
  }
  return bytes + kBytesPerGraphNode * graph_nodes;
}

}  // namespace tonvel_compiler
