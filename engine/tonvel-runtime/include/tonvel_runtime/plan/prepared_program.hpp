#pragma once
// A program made ready to sound: one live instrument per instrument track,
// one live effect per effect node, the audio of every clip at the engine's
// rate, every note as timed events in samples, every automation lane in
// samples, the live state of every strip and a fixed set of audio buffers.
//
// `prepare` runs on a controlling thread and does everything that can fail
// or allocate. The block operations (`render`, `locate`, `panic`, the effect
// setters, `beat_at`, `stem_chunk`) run on the audio thread and never
// allocate, lock, free or throw. Nothing in a prepared program refers to the
// Program or the graph it came from, so it can be moved whole to the audio
// thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_runtime/plan/asset.hpp"
#include "tonvel_runtime/plan/beat_grid.hpp"
#include "tonvel_runtime/plan/event.hpp"
#include "tonvel_runtime/plan/exec.hpp"
#include "tonvel_runtime/plan/factory.hpp"
#include "tonvel_runtime/plan/info.hpp"
#include "tonvel_runtime/plan/lane.hpp"
#include "tonvel_runtime/plan/options.hpp"
#include "tonvel_runtime/plan/strip_state.hpp"

namespace tonvel_runtime::shared {
class Shared;
}

namespace tonvel_runtime::plan {

class NodeThreads;

// Rates the runtime renders at, in Hz.
inline constexpr std::uint32_t kMinSampleRate = 8000;
inline constexpr std::uint32_t kMaxSampleRate = 384000;
// Strips the meters have room for.
inline constexpr std::size_t kMaxTracks = 256;
inline constexpr std::size_t kMaxBuses = 64;
// Events looked back at when restarting held notes after a jump.
inline constexpr std::size_t kChaseWindow = 8192;

struct InstrumentEntry {
  std::uint32_t track = 0;
  std::uint32_t node = 0;
};

struct EffectEntry {
  StripId strip;
  // Position of the effect on its strip.
  std::uint32_t position = 0;
  std::uint32_t node = 0;
};

struct FaderEntry {
  StripId strip;
  std::uint32_t node = 0;
};

struct BeatInfo {
  std::uint64_t samples_per_beat = 1;
  std::uint64_t beats_per_bar = 4;

  bool operator==(const BeatInfo&) const = default;
};

// The seed of a track's instrument: the program's seed mixed with the track
// number, so every track gets its own random stream.
std::uint64_t instrument_seed(std::uint64_t program_seed, std::uint32_t track);

class PreparedProgram {
 public:
  // --- Preparation (a controlling thread) ---

  // Prepares with the library's RegistryFactory.
  [[nodiscard]] static std::expected<PreparedProgram, std::string> prepare(const tonvel_ir::music::Program& program,
                                                                           const tonvel_ir::graph::DspGraph& graph,
                                                                           std::uint32_t sample_rate,
                                                                           std::size_t max_block, AssetProvider& assets,
                                                                           const PrepareOptions& options);

  // The first problem ends the preparation with its message; everything
  // built so far is released.
  [[nodiscard]] static std::expected<PreparedProgram, std::string> prepare_with(
      const tonvel_ir::music::Program& program, const tonvel_ir::graph::DspGraph& graph, std::uint32_t sample_rate,
      std::size_t max_block, AssetProvider& assets, const PrepareOptions& options, Factory& factory);

  // --- Block operations (the audio thread) ---

  // Renders `frames` (1 to 64) frames from `position`: dispatches the events
  // due at `position` (only when playing), evaluates automation and runs
  // every node. Afterwards the buffer `output_buffer` holds the mix and each
  // stem tap's buffer its stem. Must be called with consecutive positions
  // while playing; jumps go through locate first.
  void render(std::uint64_t position, std::uint64_t frames, bool playing,
              shared::Shared& shared);

  // Positions every cursor for rendering from `position`.
  void locate(std::uint64_t position);
  // locate, then restarts the notes that started before `position` and still
  // sound there.
  void locate_chasing(std::uint64_t position);
  // Resets every instrument, effect, latency delay and limiter.
  void panic();

  // The effect at `position` of a strip (the master by kind alone); each
  // does nothing when there is none. Values that are not finite are ignored.
  void set_effect_param(std::uint32_t kind, std::uint32_t number, std::uint32_t position,
                        std::uint32_t param, float value);
  void set_effect_mix(std::uint32_t kind, std::uint32_t number, std::uint32_t position, float mix);
  void set_effect_bypass(std::uint32_t kind, std::uint32_t number, std::uint32_t position,
                         bool bypass);

  // Samples per beat and beats per bar at a sample position, for the
  // count-in; ramps are ignored. 4/4 at 120 quarters a minute where the
  // program has no metre change or tempo point.
  BeatInfo beat_at(std::uint64_t position) const;

  // The first `frames` samples of a stem tap's buffer after a render (the
  // buffer of block `slot` of a run on node threads).
  std::pair<std::span<const float>, std::span<const float>> stem_chunk(std::size_t stem, std::uint64_t frames,
                                                                       std::size_t slot = 0) const;

  // The final mix of the last render (of block `slot` of a run).
  std::pair<std::span<const float>, std::span<const float>> output(std::uint64_t frames,
                                                                   std::size_t slot = 0) const;

  // Whether some track strip is soloed; sets any_solo.
  void recompute_any_solo();

  // The effect exec of a strip's effect, or nullptr.
  EffectExec* find_effect(std::uint32_t kind, std::uint32_t number, std::uint32_t position);

  // Gives every node a buffer of its own instead of sharing buffers between
  // nodes whose lives do not overlap, so that nodes can run at the same
  // time, and `slots` such sets (slot_stride buffers each), one per block
  // of a run. Stems and the output follow their nodes; `info` is unchanged.
  void separate_buffers(std::size_t slots = 1);

  // Runs one node for a block, with `scratch_buffer` holding an effect's dry
  // signal, in the buffers of `slot`; returns the samples it scrubbed.
  std::uint64_t run_node(std::size_t index, std::uint64_t position, std::uint64_t frames, bool playing,
                         shared::Shared& shared, StereoBuffer& scratch_buffer, std::size_t slot = 0);

  // The pieces of a block's start, for threads that each start their own
  // nodes' blocks. due_events moves the event cursor past the events due at
  // `position` and returns their range; dispatch_event hands one to its
  // instrument. Before a strip's first block, initial_lane_value gives it
  // the value of a gain or pan lane and initial_gains sets its gains
  // without a ramp. apply_lane evaluates a lane for a block.
  std::pair<std::size_t, std::size_t> due_events(std::uint64_t position);
  void dispatch_event(const ScheduledEvent& e);
  void initial_lane_value(Lane& lane, std::uint64_t position);
  void initial_gains(StripState& strip) const;
  void apply_lane(Lane& lane, std::uint64_t position, std::uint64_t frames, bool playing);

  // --- State ---

  // Runs the nodes of each block on several threads when set (offline
  // renders only; not owned, and it must outlive the program's renders).
  NodeThreads* node_threads = nullptr;
  // The node whose output goes to the tap scope ring; set by the engine.
  std::optional<std::uint32_t> tap_node;
  // The graph's nodes in processing order, output node included.
  std::vector<Node> nodes;
  std::vector<StereoBuffer> buffers;
  // Buffers per slot when there are several (separate_buffers); 0 otherwise.
  std::size_t slot_stride = 0;
  // Holds the dry signal of the effect being run.
  StereoBuffer scratch;
  // Sorted by time, kind, note id and node.
  std::vector<ScheduledEvent> events;
  // The first event not yet dispatched.
  std::size_t event_cursor = 0;
  std::vector<Lane> lanes;
  // Every lane point's time, ascending, without duplicates.
  std::vector<std::uint64_t> breakpoints;
  std::size_t breakpoint_cursor = 0;
  // Tracks in program order, then buses, then the master.
  std::vector<StripState> strips;
  std::vector<InstrumentEntry> instrument_index;
  std::vector<EffectEntry> effect_index;
  std::vector<FaderEntry> fader_index;
  std::vector<StemTap> stems;
  std::vector<Beat> beat_grid;
  tonvel_ir::time::TempoMap tempo_map;
  std::vector<tonvel_ir::time::SignaturePoint> signatures;
  ProgramInfo info;
  double tuning_hz = 440.0;
  std::uint32_t output_buffer = 0;
  std::uint64_t end_samples = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t latency = 0;
  bool any_solo = false;
  // Whether faders measure their blocks for the strip meters and the
  // meters' smoothing; an offline render, which shows no meters, turns it
  // off. The audio is the same either way.
  bool meters = true;
  // Per block length (index = frames): the fader's share of the way to its
  // target (5 ms time constant) and the meter's retention (300 ms).
  std::array<double, kBlockFrames + 1> fader_approach{};
  std::array<double, kBlockFrames + 1> meter_retention{};
  // The instruction set run_node's block loops are built for.
  tonvel_dsp::core::SimdLevel simd_level = tonvel_dsp::core::best_simd_level();

 private:
  struct Preparation;
  friend struct Preparation;
  struct NodeRun;

  std::uint64_t render_nodes(std::uint64_t position, std::uint64_t frames, bool playing,
                             shared::Shared& shared);
  void dispatch_events(std::uint64_t position);
  void set_initial_gains(std::uint64_t position);
  void run_fader(StripState& strip, const float* in_left, const float* in_right, float* out_left,
                 float* out_right, std::uint64_t frames, shared::Shared& shared);
};

}  // namespace tonvel_runtime::plan
