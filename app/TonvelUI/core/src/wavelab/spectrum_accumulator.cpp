/*
 * Keeps a running spectrum across FFT frames. update blends each new dB spectrum into an average
 * held as linear power, and keeps a per-bin hold that is either the running maximum or just the
 * latest frame. A change of key or bin count restarts both from the new frame, and averaged_db
 * turns the power back into dB.
 */
#include "tonvel_ui/core/wavelab/spectrum_accumulator.hpp"

#include <cmath>

namespace tonvel_ui::core {

namespace {

// A power this small is the analysis floor, shown as -200 dB.
constexpr double kLeastPower = 1e-20;
constexpr float kFloorDb = -200.0f;

double power_of(float db) { return std::pow(10.0, static_cast<double>(db) / 10.0); }

}  // namespace

void SpectrumAccumulator::update(std::span<const float> db, std::uint64_t stamp, const std::string& key, double alpha,
                                 bool holding) {
  const std::size_t n = db.size();
  if (key == key_ && n == averaged_power_.size()) {
    // A repeated stamp is ignored, so one frame never counts twice.
    if (stamp == stamp_) return;
    stamp_ = stamp;
    for (std::size_t i = 0; i < n; ++i) {
      // Averaging is done in power, not dB: alpha 0.5, an average of 1 (0 dB) and a new -10 dB
      // (0.1) give 0.55, about -2.6 dB.
      averaged_power_[i] += alpha * (power_of(db[i]) - averaged_power_[i]);
      hold_[i] = holding ? std::fmax(hold_[i], db[i]) : db[i];
    }
    return;
  }
  key_ = key;
  averaged_power_.resize(n);
  for (std::size_t i = 0; i < n; ++i) averaged_power_[i] = power_of(db[i]);
  hold_.assign(db.begin(), db.end());
  stamp_ = stamp;
}

std::vector<float> SpectrumAccumulator::averaged_db() const {
  std::vector<float> out(averaged_power_.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double p = averaged_power_[i];
    out[i] = p > kLeastPower ? static_cast<float>(10.0 * std::log10(p)) : kFloorDb;
  }
  return out;
}

void SpectrumAccumulator::reset_hold() { hold_ = averaged_db(); }

}  // namespace tonvel_ui::core
