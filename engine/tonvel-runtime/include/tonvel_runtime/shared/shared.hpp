#pragma once
// What the controlling side and the audio thread share besides the command
// rings: the transport and position the audio thread publishes, its
// counters, the level meters of every mixer strip, the histogram of callback
// durations and the two scope rings. Every field is an atomic or a fixed
// buffer with an atomic count; the audio thread never waits on any of them.
//
// Single-writer values (position, transport, meter levels) are stored and
// loaded relaxed, so a reader may see them one block late; counters use
// relaxed additions.

#include <array>
#include <atomic>
#include <cstdint>

#include "tonvel_runtime/shared/scope_ring.hpp"

namespace tonvel_runtime::shared {

// Meter slots: 0-255 tracks by number, 256-319 buses, 320 the master.
inline constexpr std::uint32_t kTrackMeters = 256;
inline constexpr std::uint32_t kBusMeters = 64;
inline constexpr std::uint32_t kBusMeterBase = kTrackMeters;
inline constexpr std::uint32_t kMasterMeter = kTrackMeters + kBusMeters;
inline constexpr std::uint32_t kMeterSlots = kMasterMeter + 1;

// Callback durations are counted in bins of 5 µs; the last bin takes every
// callback of 10 ms or more.
inline constexpr std::uint64_t kTimingBinNs = 5000;
inline constexpr std::uint32_t kTimingBins = 2001;

// The transport as the audio thread publishes it.
enum class Transport : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2, CountingIn = 3 };

struct MeterSlot {
  // Largest magnitudes since the slot was last read (linear).
  std::atomic<float> peak_left{0.0f};
  std::atomic<float> peak_right{0.0f};
  // 300 ms smoothed mean squares of the strip's output.
  std::atomic<float> mean_square_left{0.0f};
  std::atomic<float> mean_square_right{0.0f};
  // Frames at or above full scale since the slot was last read.
  std::atomic<std::uint32_t> clips{0};
};

// What `meter` reports: linear peaks and RMS levels.
struct MeterReading {
  float peak_left = 0.0f;
  float peak_right = 0.0f;
  float rms_left = 0.0f;
  float rms_right = 0.0f;
  std::uint32_t clips = 0;

  bool operator==(const MeterReading&) const = default;
};

struct TimingStats {
  std::uint64_t callbacks = 0;
  double mean_us = 0.0;
  double p50_us = 0.0;
  double p95_us = 0.0;
  double p99_us = 0.0;
  double p999_us = 0.0;
  double max_us = 0.0;
  std::uint64_t overruns = 0;
};

class Shared {
 public:
  explicit Shared(std::uint32_t sample_rate) : sample_rate_(sample_rate) {}

  // --- Readers (any thread) ---

  // The transport byte; a value above 3 reads as 0 (stopped).
  std::uint8_t transport_state() const;
  // Play position in seconds.
  double position_seconds() const;
  std::uint64_t end_samples() const { return end_samples_.load(std::memory_order_relaxed); }
  std::uint32_t active_voices() const { return active_voices_.load(std::memory_order_relaxed); }
  std::uint64_t scrubbed_samples() const { return scrubbed_.load(std::memory_order_relaxed); }
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  std::uint32_t sample_rate() const { return sample_rate_; }

  // Reads and resets one strip's meter. Kind 0 is a track (index below 256),
  // kind 1 a bus (index below 64), any other kind the master; an index out
  // of range gives zeros without reading anything. Peaks and clip count are
  // taken (exchanged with 0); the mean squares stay.
  MeterReading meter(std::uint32_t kind, std::uint32_t index);

  // Statistics of the callback durations; percentiles from the histogram.
  TimingStats timing() const;
  // Empties the histogram and the four timing counters.
  void reset_timing();

  // --- Writers (the audio thread, unless said otherwise) ---

  // Raises the slot's peaks, stores its mean squares and adds clipped frames.
  void update_meter(std::uint32_t slot, float peak_left, float peak_right,
                    float mean_square_left, float mean_square_right, std::uint32_t clips);
  // Counts one timed callback of `duration_ns` that produced `frames`.
  void record_callback(std::uint64_t duration_ns, std::uint64_t frames);
  void add_scrubbed(std::uint64_t samples) { scrubbed_.fetch_add(samples, std::memory_order_relaxed); }
  void set_position(std::uint64_t samples) { position_.store(samples, std::memory_order_relaxed); }
  void set_end_samples(std::uint64_t samples) { end_samples_.store(samples, std::memory_order_relaxed); }
  void set_transport(Transport t) {
    transport_.store(static_cast<std::uint8_t>(t), std::memory_order_relaxed);
  }
  void set_active_voices(std::uint32_t voices) {
    active_voices_.store(voices, std::memory_order_relaxed);
  }
  // The controlling side: a command that did not fit the ring.
  void add_dropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }

  // The final output of every block.
  ScopeRing scope;
  // The output of the selected node, or the final output without one.
  ScopeRing tap;

 private:
  std::array<MeterSlot, kMeterSlots> meters_{};
  std::array<std::atomic<std::uint32_t>, kTimingBins> timing_{};
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> total_ns_{0};
  std::atomic<std::uint64_t> max_ns_{0};
  std::atomic<std::uint64_t> overruns_{0};
  std::atomic<std::uint64_t> position_{0};
  std::atomic<std::uint64_t> end_samples_{0};
  std::atomic<std::uint64_t> scrubbed_{0};
  // No event of the engine counts here; it is reported as 0.
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::uint32_t sample_rate_;
  std::atomic<std::uint32_t> active_voices_{0};
  std::atomic<std::uint8_t> transport_{0};
};

}  // namespace tonvel_runtime::shared
