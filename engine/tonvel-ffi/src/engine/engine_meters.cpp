// What an engine handle reports: strip meters, callback statistics and the
// loudness of the output. Loudness is measured here, on the caller's thread,
// from the output scope ring, so the audio thread never pays for it.

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/decibels.hpp"
#include "engine/engine_handle.hpp"
#include "tonvel_ffi/util/guard.hpp"

namespace {

using tonvel_ffi::engine::Loudness;
using tonvel_runtime::shared::ScopeRing;

inline constexpr double kNoValue = -std::numeric_limits<double>::infinity();

// The meters' -200 "no value" and NaN both reach the caller as -inf.
double reported(double v) { return v > -199.0 ? v : kNoValue; }

// Feeds the frames written since the last measurement (the last three
// seconds at most) to the meters. Exactly the frames read_latest copied are
// measured, and the read position moves to where that copy ends, so no frame
// is counted twice or skipped between calls.
void measure_new_output(Loudness& l, const ScopeRing& ring) {
  const std::uint64_t written = ring.frames_written();
  const std::uint64_t pending = written > l.read_position ? written - l.read_position : 0;
  const std::size_t n = static_cast<std::size_t>(
      std::min<std::uint64_t>({pending, ScopeRing::kMaxRead, l.scratch_left.size()}));
  if (n == 0) return;
  const std::span<float> left(l.scratch_left.data(), n);
  const std::span<float> right(l.scratch_right.data(), n);
  l.read_position = ring.read_latest(left, right);
  l.meter.process(left, right);
  l.true_peak_left.process(left);
  l.true_peak_right.process(right);
}

}  // namespace

extern "C" {

size_t tonvel_engine_meters(TonvelEngine* engine, TonvelMeter* records, size_t capacity) noexcept {
  if (engine == nullptr) return 0;
  return tonvel_ffi::util::guard<size_t>(0, [&] {
    engine->engine.controller.collect_garbage();
    tonvel_ffi::engine::StripIds ids;
    {
      tonvel_base::PoisonMutex::Lock lock = engine->strip_ids_mutex.lock();
      if (!lock.broken()) ids = engine->strip_ids;
    }
    const std::size_t n = ids.tracks.size() + ids.buses.size() + 1;
    if (records == nullptr || capacity < n) return n;
    tonvel_runtime::shared::Shared& shared = engine->engine.controller.shared();
    std::size_t i = 0;
    const auto put = [&](std::int32_t kind, std::uint32_t id) {
      const tonvel_runtime::shared::MeterReading m = shared.meter(static_cast<std::uint32_t>(kind), id);
      records[i++] = TonvelMeter{kind, id, m.peak_left, m.peak_right, m.rms_left, m.rms_right};
    };
    for (std::uint32_t id : ids.tracks) put(0, id);
    for (std::uint32_t id : ids.buses) put(1, id);
    put(2, 0);
    return n;
  });
}

void tonvel_engine_stats(TonvelEngine* engine, TonvelEngineStats* record) noexcept {
  if (engine == nullptr || record == nullptr) return;
  tonvel_ffi::util::guard_void([&] {
    tonvel_runtime::shared::Shared& shared = engine->engine.controller.shared();
    const tonvel_runtime::shared::TimingStats timing = shared.timing();
    TonvelEngineStats s{};
    s.callbacks = timing.callbacks;
    s.mean_micros = timing.mean_us;
    s.p50_micros = timing.p50_us;
    s.p95_micros = timing.p95_us;
    s.p99_micros = timing.p99_us;
    s.max_micros = timing.max_us;
    s.overruns = timing.overruns + shared.underruns();
    s.budget_micros = 0.0;
    s.active_voices = shared.active_voices();
    s.peak_voices = engine->peak_voices.load(std::memory_order_relaxed);
    s.lufs_momentary = kNoValue;
    s.lufs_short_term = kNoValue;
    s.lufs_integrated = kNoValue;
    s.true_peak_db = kNoValue;
    s.scrubbed_samples = shared.scrubbed_samples() + (engine->silenced.load(std::memory_order_relaxed) ? 1 : 0);
    s.clamped_samples = engine->clamped.load(std::memory_order_relaxed);
    {
      tonvel_base::PoisonMutex::Lock lock = engine->loudness_mutex.lock();
      if (!lock.broken()) {
        Loudness& l = engine->loudness;
        measure_new_output(l, shared.scope);
        const float peak = std::max(l.true_peak_left.peak(), l.true_peak_right.peak());
        const double true_peak = tonvel_ffi::analysis::level_db(peak);
        s.lufs_momentary = reported(l.meter.momentary());
        s.lufs_short_term = reported(l.meter.short_term());
        s.lufs_integrated = reported(l.meter.integrated());
        s.true_peak_db = reported(true_peak);
      }
    }
    *record = s;
  });
}

void tonvel_engine_reset_stats(TonvelEngine* engine) noexcept {
  if (engine == nullptr) return;
  tonvel_ffi::util::guard_void([&] {
    tonvel_runtime::shared::Shared& shared = engine->engine.controller.shared();
    shared.reset_timing();
    engine->peak_voices.store(0, std::memory_order_relaxed);
    engine->clamped.store(0, std::memory_order_relaxed);
    tonvel_base::PoisonMutex::Lock lock = engine->loudness_mutex.lock();
    if (lock.broken()) return;
    Loudness fresh(engine->sample_rate);
    // Output made before the reset is never measured.
    fresh.read_position = shared.scope.frames_written();
    engine->loudness = std::move(fresh);
  });
}

}  // extern "C"
