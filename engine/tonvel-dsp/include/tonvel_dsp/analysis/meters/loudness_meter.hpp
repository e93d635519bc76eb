#pragma once
// Loudness after ITU-R BS.1770: K-weighting (a high-frequency shelf and a
// high-pass, designed for any sample rate), mean squares of 100 ms blocks,
// momentary (400 ms) and short-term (3 s) loudness and the gated integrated
// loudness, all in LUFS. Filtering and accumulation are in double. Runs on the
// caller's thread; the block history grows by one double per 100 ms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::meters {

// One K-weighting biquad in transposed direct form II, in double.
struct KStage {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double s1 = 0.0, s2 = 0.0;

  double tick(double x) { return step(x, s1, s2); }

  // One step of these coefficients on the state (s1, s2) of type T: a
  // double, or a vector of doubles running several filters side by side
  // with the same operations in each lane.
  template <class T>
  T step(T x, T& state1, T& state2) const {
    const T y = b0 * x + state1;
    state1 = state2 + b1 * x - a1 * y;
    state2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages (shelf, then high-pass) for a sample rate in Hz.
std::array<KStage, 2> k_weighting(double rate);

// Loudness in LUFS of a mean square z: 10·log10(z) - 0.691, or -200 when z is
// not above 1e-20.
double loudness_of(double mean_square);

class LoudnessMeter {
 public:
  // Every value below a measurable amount of audio reads this floor.
  static constexpr double kFloor = -200.0;

  // channels 0 and 1 give a one-channel meter, 2 or more a two-channel one.
  LoudnessMeter(uint32_t rate, uint32_t channels);

  // Feeds left.size() frames. With two channels a right slice shorter than the
  // left counts as zeros past its end; with one the right slice is ignored.
  void process(std::span<const float> left, std::span<const float> right);

  double momentary() const;   // the last 4 blocks
  double short_term() const;  // the last 30 blocks
  double integrated() const;  // gated, over the whole history

  uint32_t channels() const { return channels_; }
  uint32_t block_length() const { return block_length_; }
  // Mean square of each completed block, summed over the channels.
  const std::vector<double>& history() const { return history_; }

 private:
  double mean_of_last(size_t blocks) const;

  std::vector<double> history_;
  std::array<std::array<KStage, 2>, 2> filters_;
  uint32_t channels_;
  uint32_t block_length_;
  uint32_t block_count_ = 0;
  double block_sum_ = 0.0;
};

// The integrated loudness of a stereo buffer at rate Hz (a right buffer shorter
// than the left is padded with zeros).
double integrated_lufs(std::span<const float> left, std::span<const float> right, uint32_t rate);

}  // namespace tonvel_dsp::analysis::meters
