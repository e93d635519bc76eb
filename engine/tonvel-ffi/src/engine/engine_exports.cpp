// Life of an engine handle, program loading and the audio callback.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "compiler/session.hpp"
#include "engine/engine_handle.hpp"
#include "engine/output_stage.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/project_assets.hpp"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"

namespace {

// engine_rate clamps sample rates into [kMinRate, kMaxRate], and a non-finite rate falls back to
// kDefaultRate.
inline constexpr std::uint32_t kMinRate = 8000;
inline constexpr std::uint32_t kMaxRate = 384000;
inline constexpr std::uint32_t kDefaultRate = 48000;
// tonvel_engine_new clamps block sizes into [kMinBlock, kMaxBlock], so 8 becomes 16 and 100000
// becomes 65536.
inline constexpr std::uint32_t kMinBlock = 16;
inline constexpr std::uint32_t kMaxBlock = 65536;
inline constexpr std::uint64_t kCommandCapacity = 4096;
inline constexpr float kSwapFadeSeconds = 0.03f;
// The live engine's preparation: the polyphony reported in the load answer.
inline constexpr std::uint64_t kVoices = 64;

// The rate is rounded first, then clamped while still a double, so the cast is always in range:
// 44100.4 gives 44100, 1e9 gives 384000, and NaN or infinity gives 48000.
std::uint32_t engine_rate(double rate) {
  if (!std::isfinite(rate)) return kDefaultRate;
  const double rounded = std::round(rate);
  return static_cast<std::uint32_t>(std::clamp(rounded, double{kMinRate}, double{kMaxRate}));
}

void write_zeros(float* left, float* right, std::uint32_t frames) {
  std::fill_n(left, frames, 0.0f);
  std::fill_n(right, frames, 0.0f);
}

// Only successful loads produce this answer, so "ok" is always true here. The keys are written in
// alphabetical order, and "voices" reports kVoices, the same polyphony passed to prepare.
std::string load_answer(const tonvel_runtime::plan::ProgramInfo& info, double prepare_us) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("estimated_bytes");
  w.unsigned_integer(info.estimated_bytes);
  w.key("latency_frames");
  w.unsigned_integer(info.latency);
  w.key("nodes");
  w.unsigned_integer(info.nodes);
  w.key("ok");
  w.boolean(true);
  w.key("prepare_us");
  w.number(prepare_us);
  w.key("voices");
  w.unsigned_integer(kVoices);
  w.end_object();
  return out;
}

}  // namespace

extern "C" {

// Builds the handle from the clamped rate and block size; nullptr is the fallback answer given to
// guard.
TonvelEngine* tonvel_engine_new(uint32_t max_block_frames, double sample_rate) noexcept {
  const tonvel_runtime::engine::EngineConfig config{
      .command_capacity = kCommandCapacity,
      .sample_rate = engine_rate(sample_rate),
      .swap_fade_seconds = kSwapFadeSeconds,
      .clip_output = true,
      .measure_timing = true,
  };
  return tonvel_ffi::util::guard<TonvelEngine*>(nullptr, [&] {
    return new TonvelEngine(config, std::clamp(max_block_frames, kMinBlock, kMaxBlock));
  });
}

// Deleting a null pointer does nothing, so freeing a null handle is allowed.
void tonvel_engine_free(TonvelEngine* engine) noexcept { delete engine; }

// The answer is a heap string that the caller releases with tonvel_string_free. The steps run in
// order: build the graph, prepare the program, hand it to the controller, then publish the strip
// ids.
char* tonvel_engine_load(TonvelEngine* engine, const TonvelCompiler* session) noexcept {
  if (engine == nullptr || session == nullptr) {
    return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  }
  return tonvel_ffi::util::guard_json([&]() -> std::string {
    using tonvel_ffi::util::error_json;
    // The clock starts before the graph is built, so prepare_us covers graph building,
    // preparation, the hand-over and the strip id copy.
    const auto started = std::chrono::steady_clock::now();
    if (!session->program) return error_json("there is no compiled program to load");
    const tonvel_ir::music::Program& program = *session->program;
    std::expected<tonvel_ir::graph::DspGraph, std::string> graph =
        tonvel_driver::build_graph(program, engine->sample_rate);
    if (!graph) return error_json(graph.error());
    tonvel_driver::ProjectAssets assets(session->root, session->assets);
    std::expected<tonvel_runtime::plan::PreparedProgram, std::string> prepared =
        tonvel_runtime::plan::PreparedProgram::prepare(
            program, *graph, engine->sample_rate, engine->max_block, assets,
            {.voices = kVoices, .max_events = 4000000, .max_asset_seconds = 3600.0, .stems = false});
    if (!prepared) return error_json(prepared.error());
    auto owned = std::make_unique<tonvel_runtime::plan::PreparedProgram>(std::move(*prepared));
    // The info is copied out first, because owned is empty once it has been moved into load.
    const tonvel_runtime::plan::ProgramInfo info = owned->info;
    // When load hands the program back, the load was refused: the strip ids are left as they were
    // and the caller is asked to retry.
    if (std::optional<tonvel_runtime::engine::ProgramPtr> refused = engine->engine.controller.load(std::move(owned))) {
      return error_json("the engine is still swapping previous programs; try again in a moment");
    }
    {
      // The strip ids change only after a program has been accepted, so the meters list the strips
      // of the program that is playing. A broken lock leaves the old ids in place.
      tonvel_base::PoisonMutex::Lock lock = engine->strip_ids_mutex.lock();
      if (!lock.broken()) {
        tonvel_ffi::engine::StripIds ids;
        for (const auto& track : program.tracks) ids.tracks.push_back(track.id);
        for (const auto& bus : program.buses) ids.buses.push_back(bus.id);
        engine->strip_ids = std::move(ids);
      }
    }
    const double prepare_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
    return load_answer(info, prepare_us);
  });
}

// This is the audio callback. With null buffers or zero frames nothing is written. With a null or
// silenced engine both channels are filled with zeros.
void tonvel_engine_process(TonvelEngine* engine, float* left, float* right, uint32_t frames) noexcept {
  if (left == nullptr || right == nullptr || frames == 0) return;
  if (engine == nullptr || engine->silenced.load(std::memory_order_relaxed)) {
    write_zeros(left, right, frames);
    return;
  }
  try {
    engine->engine.processor.process(std::span<float>(left, frames), std::span<float>(right, frames));
  } catch (...) {
    // The processor's state is unknown after a fault: stay silent for good.
    engine->silenced.store(true, std::memory_order_relaxed);
    // Zeros replace whatever partial output the faulting process call may have left in the
    // buffers.
    write_zeros(left, right, frames);
    return;
  }
  // The gain is applied before the clip, so frames that the gain pushes past ±1 are clipped and
  // counted too.
  tonvel_ffi::engine::apply_monitor_gain(engine->gain_target.load(std::memory_order_relaxed), engine->gain_current,
                                         left, right, frames);
  if (const std::uint64_t clipped = tonvel_ffi::engine::clip_frames(left, right, frames); clipped != 0) {
    engine->clamped.fetch_add(clipped, std::memory_order_relaxed);
  }
  // Only this thread raises the watermark, so a plain load and store is enough.
  // tonvel_engine_reset_stats sets it back to zero.
  const std::uint32_t voices = engine->engine.processor.shared().active_voices();
  if (voices > engine->peak_voices.load(std::memory_order_relaxed)) {
    engine->peak_voices.store(voices, std::memory_order_relaxed);
  }
}

}  // extern "C"
