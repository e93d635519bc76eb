#pragma once
// The live player behind a TonvelEngine handle: the real-time engine's two
// halves and what the application needs around them at the boundary (the
// loaded program's strip ids, a smoothed monitor gain, the output clip
// count, a voice watermark, loudness of the output measured on the caller's
// thread, and the switch that silences the engine after an audio-thread
// fault).

#include <atomic>
#include <cstdint>
#include <vector>

#include "tonvel_base/poison_mutex.hpp"
#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_ffi::engine {

// Loudness and true peak of the output, fed from the output scope ring.
struct Loudness {
  explicit Loudness(std::uint32_t rate)
      : meter(rate, 2),
        true_peak_left(static_cast<float>(rate)),
        true_peak_right(static_cast<float>(rate)),
        scratch_left(3ull * rate),
        scratch_right(3ull * rate) {}

  tonvel_dsp::analysis::meters::LoudnessMeter meter;
  tonvel_dsp::analysis::meters::TruePeak true_peak_left;
  tonvel_dsp::analysis::meters::TruePeak true_peak_right;
  // Three seconds each: the most one statistics call measures.
  std::vector<float> scratch_left;
  std::vector<float> scratch_right;
  // Frames of the output ring already measured.
  std::uint64_t read_position = 0;
};

struct StripIds {
  std::vector<std::uint32_t> tracks;
  std::vector<std::uint32_t> buses;
};

}  // namespace tonvel_ffi::engine

struct TonvelEngine {
  TonvelEngine(const tonvel_runtime::engine::EngineConfig& config, std::uint64_t block)
      : engine(tonvel_runtime::engine::engine(config)),
        max_block(block),
        loudness(config.sample_rate),
        sample_rate(config.sample_rate) {}

  tonvel_runtime::engine::Engine engine;
  std::uint64_t max_block;
  // Live note ids start at 2^62, far above the ids of compiled notes.
  std::atomic<std::uint64_t> next_note_id{std::uint64_t{1} << 62};
  // Output frames clipped by tonvel_engine_process since the last reset.
  std::atomic<std::uint64_t> clamped{0};
  tonvel_base::PoisonMutex strip_ids_mutex;
  tonvel_ffi::engine::StripIds strip_ids;
  tonvel_base::PoisonMutex loudness_mutex;
  tonvel_ffi::engine::Loudness loudness;
  std::uint32_t sample_rate;
  // Written by the controlling side, read by the audio thread.
  std::atomic<float> gain_target{1.0f};
  // The audio thread's own.
  float gain_current = 1.0f;
  // Raised by the audio thread, read and cleared by the statistics.
  std::atomic<std::uint32_t> peak_voices{0};
  std::atomic<std::uint32_t> count_in_bars{0};
  // Set for good by the audio thread when its half faulted.
  std::atomic<bool> silenced{false};
};
