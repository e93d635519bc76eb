#pragma once
// The setup the instrument benchmarks share: the runtime's rate and block
// size, an instrument built and prepared for a number of voices, the notes
// that fill them, and the "realtime_voices" counter (voices × audio seconds
// per second of CPU time).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "tonvel_instruments/engine_registry.hpp"

namespace tonvel_bench {

inline constexpr float kRate = 48000.0f;
inline constexpr size_t kBlock = 64;

// An instrument named "bench" playing `model` with `params`.
inline tonvel_ir::music::InstrumentSpec engine_spec(std::string model,
                                                    tonvel_ir::music::ParamMap params = {}) {
  return tonvel_ir::music::InstrumentSpec{
      .name = "bench", .model = std::move(model), .params = std::move(params), .patch = {}};
}

// The instrument of `spec` prepared for `voices` voices at kRate in blocks
// of kBlock; null, with the benchmark skipped, when it cannot be built.
inline tonvel_instruments::instrument::InstrumentPtr prepared_instrument(
    benchmark::State& state, const tonvel_ir::music::InstrumentSpec& spec, size_t voices) {
  auto made = tonvel_instruments::instrument::create_instrument(spec, 440.0, 1);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return nullptr;
  }
  (*made)->prepare(kRate, kBlock, voices);
  return std::move(*made);
}

// Starts notes 1 to `voices` at velocity 0.8 on the semitones from `lowest`
// up, wrapping after two octaves.
inline void start_notes(tonvel_instruments::instrument::Instrument& inst, size_t voices, float lowest) {
  for (size_t i = 0; i < voices; ++i) {
    const float pitch = lowest + static_cast<float>(i % 24);
    inst.note_on({.id = i + 1,
                  .pitch = pitch,
                  .freq = 440.0f * std::exp2((pitch - 69.0f) / 12.0f),
                  .velocity = 0.8f,
                  .articulation = tonvel_ir::music::Articulation::Normal});
  }
}

// Sets "realtime_voices" for `voices` voices rendering one block per
// iteration.
inline void count_realtime_voices(benchmark::State& state, size_t voices) {
  state.counters["realtime_voices"] =
      benchmark::Counter(static_cast<double>(voices) * static_cast<double>(kBlock) / kRate,
                         benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace tonvel_bench
