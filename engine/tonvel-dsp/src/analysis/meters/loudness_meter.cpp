#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"

#include <cmath>

namespace tonvel_dsp::analysis::meters {
namespace {

constexpr uint32_t kMomentaryBlocks = 4;
constexpr uint32_t kShortTermBlocks = 30;
constexpr double kAbsoluteGate = -70.0;  // LUFS
constexpr double kRelativeGate = 10.0;   // LU below the absolutely gated loudness

}  // namespace

std::array<KStage, 2> k_weighting(double rate) {
  std::array<KStage, 2> st{};
  {
    // High-frequency shelf of about +4 dB above 1.7 kHz (the head's effect).
    const double K = std::tan(5284.078578647628 / rate);
    const double Q = 0.7071752369554196;
    const double Vh = 1.5848647011308556;
    const double Vb = 1.2587209302325617;
    const double a0 = 1.0 + K / Q + K * K;
    st[0].b0 = (Vh + Vb * K / Q + K * K) / a0;
    st[0].b1 = 2.0 * (K * K - Vh) / a0;
    st[0].b2 = (Vh - Vb * K / Q + K * K) / a0;
    st[0].a1 = 2.0 * (K * K - 1.0) / a0;
    st[0].a2 = (1.0 - K / Q + K * K) / a0;
  }
  {
    // High-pass at about 38 Hz (the revised low-frequency B curve).
    const double K = std::tan(119.8061151453059 / rate);
    const double Q = 0.5003270373238773;
    const double a0 = 1.0 + K / Q + K * K;
    st[1].b0 = 1.0;
    st[1].b1 = -2.0;
    st[1].b2 = 1.0;
    st[1].a1 = 2.0 * (K * K - 1.0) / a0;
    st[1].a2 = (1.0 - K / Q + K * K) / a0;
  }
  return st;
}

double loudness_of(double mean_square) {
  return mean_square > 1e-20 ? 10.0 * std::log10(mean_square) - 0.691 : LoudnessMeter::kFloor;
}

LoudnessMeter::LoudnessMeter(uint32_t rate, uint32_t channels)
    : channels_(channels >= 2 ? 2 : 1), block_length_(rate / 10 < 2 ? 1 : rate / 10) {
  const auto k = k_weighting(static_cast<double>(rate));
  filters_ = {k, k};
}

void LoudnessMeter::process(std::span<const float> left, std::span<const float> right) {
  // Both channels' filters run side by side in the lanes of one vector
  // (both use the coefficients the constructor gave them, the same for
  // each), their states and the block's sum held in registers: kept in the
  // meter, every step of a filter's recursion would wait for a store and a
  // load of its state. Each channel gets the operations of KStage::tick in
  // their order, and its squares are added as before, left then right. A
  // one-channel meter's right lane filters zeros, which leaves its state 0.
  using Pair = double __attribute__((vector_size(16)));
  const KStage shelf = filters_[0][0];
  const KStage high_pass = filters_[0][1];
  Pair shelf1 = {filters_[0][0].s1, filters_[1][0].s1};
  Pair shelf2 = {filters_[0][0].s2, filters_[1][0].s2};
  Pair high1 = {filters_[0][1].s1, filters_[1][1].s1};
  Pair high2 = {filters_[0][1].s2, filters_[1][1].s2};
  double sum = block_sum_;
  uint32_t count = block_count_;
  const bool stereo = channels_ == 2;
  for (size_t i = 0; i < left.size(); ++i) {
    const double r = stereo && i < right.size() ? right[i] : 0.0;
    const Pair x = {static_cast<double>(left[i]), r};
    const Pair y = high_pass.step(shelf.step(x, shelf1, shelf2), high1, high2);
    sum += y[0] * y[0];
    if (stereo) sum += y[1] * y[1];
    if (++count == block_length_) {
      history_.push_back(sum / block_length_);
      sum = 0.0;
      count = 0;
    }
  }
  for (size_t c = 0; c < 2; ++c) {
    filters_[c][0].s1 = shelf1[c];
    filters_[c][0].s2 = shelf2[c];
    filters_[c][1].s1 = high1[c];
    filters_[c][1].s2 = high2[c];
  }
  block_sum_ = sum;
  block_count_ = count;
}

double LoudnessMeter::mean_of_last(size_t blocks) const {
  double sum = 0.0;
  for (size_t i = history_.size() - blocks; i < history_.size(); ++i) sum += history_[i];
  return sum / static_cast<double>(blocks);
}

double LoudnessMeter::momentary() const {
  if (history_.size() < kMomentaryBlocks) return kFloor;
  return loudness_of(mean_of_last(kMomentaryBlocks));
}

double LoudnessMeter::short_term() const {
  if (history_.size() < kShortTermBlocks) return kFloor;
  return loudness_of(mean_of_last(kShortTermBlocks));
}

double LoudnessMeter::integrated() const {
  if (history_.size() < kMomentaryBlocks) return kFloor;
  // 400 ms gating windows moving by one block (75% overlap), absolutely gated.
  std::vector<double> kept;
  kept.reserve(history_.size());
  for (size_t j = 0; j + kMomentaryBlocks <= history_.size(); ++j) {
    double z = 0.0;
    for (size_t b = j; b < j + kMomentaryBlocks; ++b) z += history_[b];
    z /= kMomentaryBlocks;
    if (z > 1e-20 && loudness_of(z) > kAbsoluteGate) kept.push_back(z);
  }
  if (kept.empty()) return kFloor;
  double sum = 0.0;
  for (double z : kept) sum += z;
  const double mean = sum / static_cast<double>(kept.size());
  const double threshold = mean > 1e-20 ? loudness_of(mean) - kRelativeGate : kFloor - kRelativeGate;
  double gated_sum = 0.0;
  size_t gated = 0;
  for (double z : kept) {
    if (loudness_of(z) > threshold) {
      gated_sum += z;
      ++gated;
    }
  }
  if (gated == 0) return kFloor;
  return loudness_of(gated_sum / static_cast<double>(gated));
}

double integrated_lufs(std::span<const float> left, std::span<const float> right, uint32_t rate) {
  LoudnessMeter meter(rate, 2);
  meter.process(left, right);
  return meter.integrated();
}

}  // namespace tonvel_dsp::analysis::meters
