/*
 * Holds what the audio thread publishes for another thread to poll: meters, transport state and
 * position, and callback timing. update_meter and record_callback write. meter, timing and the
 * state getters read, and meter and reset_timing also clear what they read. Every access is a
 * relaxed atomic, so each value is whole, but values read together may come from different
 * callbacks.
 */
#include "tonvel_runtime/shared/shared.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_runtime::shared {

namespace {

// Raises a stored peak by a load, a comparison and a store: the audio thread
// is its only writer besides the reader's reset.
void raise(std::atomic<float>& stored, float peak) {
  if (peak > stored.load(std::memory_order_relaxed)) stored.store(peak, std::memory_order_relaxed);
}

}  // namespace

std::uint8_t Shared::transport_state() const {
  const std::uint8_t t = transport_.load(std::memory_order_relaxed);
  // Any stored value past CountingIn reads as 0.
  return t > static_cast<std::uint8_t>(Transport::CountingIn) ? 0 : t;
}

double Shared::position_seconds() const {
  // A sample rate of 0 divides by 1 instead.
  return static_cast<double>(position_.load(std::memory_order_relaxed)) /
         static_cast<double>(std::max<std::uint32_t>(sample_rate_, 1));
}

MeterReading Shared::meter(std::uint32_t kind, std::uint32_t index) {
  // Kinds other than 0 (track) and 1 (bus) read the master slot, whatever the index.
  std::uint32_t slot = kMasterMeter;
  if (kind == 0) {
    if (index >= kTrackMeters) return {};
    slot = index;
  } else if (kind == 1) {
    if (index >= kBusMeters) return {};
    slot = kBusMeterBase + index;
  }
  MeterSlot& m = meters_[slot];
  MeterReading r;
  // Peaks and clips are swapped for zero, so each reading covers only what happened since the last
  // one; mean squares stay, so RMS repeats.
  r.peak_left = m.peak_left.exchange(0.0f, std::memory_order_relaxed);
  r.peak_right = m.peak_right.exchange(0.0f, std::memory_order_relaxed);
  // fmax also turns a NaN mean square into 0 before the root.
  r.rms_left = std::sqrt(std::fmax(m.mean_square_left.load(std::memory_order_relaxed), 0.0f));
  r.rms_right = std::sqrt(std::fmax(m.mean_square_right.load(std::memory_order_relaxed), 0.0f));
  r.clips = m.clips.exchange(0, std::memory_order_relaxed);
  return r;
}

TimingStats Shared::timing() const {
  std::array<std::uint32_t, kTimingBins> bins;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < kTimingBins; ++i) {
    bins[i] = timing_[i].load(std::memory_order_relaxed);
    total += bins[i];
  }
  TimingStats s;
  s.callbacks = callbacks_.load(std::memory_order_relaxed);
  s.overruns = overruns_.load(std::memory_order_relaxed);
  if (s.callbacks != 0) {
    s.mean_us = static_cast<double>(total_ns_.load(std::memory_order_relaxed)) /
                static_cast<double>(s.callbacks) / 1000.0;
  }
  s.max_us = static_cast<double>(max_ns_.load(std::memory_order_relaxed)) / 1000.0;
  if (total == 0) return s;
  const double bin_us = static_cast<double>(kTimingBinNs) / 1000.0;
  auto quantile = [&](double q) {
    // With 11 calls, p50 needs the 6th (ceil of 5.5) and p999 the 11th; the floor of 1 keeps a
    // tiny q from stopping at an empty first bin.
    const double target = std::max(std::ceil(static_cast<double>(total) * q), 1.0);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kTimingBins; ++i) {
      sum += bins[i];
      if (static_cast<double>(sum) >= target) {
        // The last bin gathers every longer call, so the maximum stands in for its edge.
        if (i == kTimingBins - 1) return s.max_us;
        // Reports the upper edge of the bin reached, capped at the largest call seen but never
        // below one bin.
        return std::min(static_cast<double>(i + 1) * bin_us, std::max(s.max_us, bin_us));
      }
    }
    return s.max_us;
  };
  s.p50_us = quantile(0.5);
  s.p95_us = quantile(0.95);
  s.p99_us = quantile(0.99);
  s.p999_us = quantile(0.999);
  return s;
}

void Shared::reset_timing() {
  for (auto& bin : timing_) bin.store(0, std::memory_order_relaxed);
  callbacks_.store(0, std::memory_order_relaxed);
  total_ns_.store(0, std::memory_order_relaxed);
  max_ns_.store(0, std::memory_order_relaxed);
  overruns_.store(0, std::memory_order_relaxed);
}

void Shared::update_meter(std::uint32_t slot, float peak_left, float peak_right,
                          float mean_square_left, float mean_square_right, std::uint32_t clips) {
  if (slot >= kMeterSlots) return;
  MeterSlot& m = meters_[slot];
  raise(m.peak_left, peak_left);
  raise(m.peak_right, peak_right);
  // Mean squares replace the stored ones; peaks only rise until meter resets them.
  m.mean_square_left.store(mean_square_left, std::memory_order_relaxed);
  m.mean_square_right.store(mean_square_right, std::memory_order_relaxed);
  if (clips != 0) m.clips.fetch_add(clips, std::memory_order_relaxed);
}

void Shared::record_callback(std::uint64_t duration_ns, std::uint64_t frames) {
  // Durations past the histogram land in its last bin.
  const std::uint64_t bin = std::min<std::uint64_t>(duration_ns / kTimingBinNs, kTimingBins - 1);
  timing_[bin].fetch_add(1, std::memory_order_relaxed);
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  total_ns_.fetch_add(duration_ns, std::memory_order_relaxed);
  std::uint64_t seen = max_ns_.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads seen, so the loop ends once the stored maximum is at
  // least this duration.
  while (duration_ns > seen &&
         !max_ns_.compare_exchange_weak(seen, duration_ns, std::memory_order_relaxed)) {
  }
  // Longer than the audio it produced; a call of no frames that took any
  // time counts too.
  const unsigned __int128 budget = static_cast<unsigned __int128>(frames) * 1000000000u /
                                   std::max<std::uint32_t>(sample_rate_, 1);
  // At 48000 Hz, 256 frames allow 5333333 ns; the 128-bit product keeps frames * 1e9 from
  // wrapping.
  if (static_cast<unsigned __int128>(duration_ns) > budget) {
    overruns_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace tonvel_runtime::shared
