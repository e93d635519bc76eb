#pragma once
// The memory of the spectrum tool: a running average of the power of
// successive spectra and a peak-hold curve, both per bin. A window already
// folded in (the same stamp, under the same key) changes nothing, so a held
// window or a tap without new frames does not bias the average; another key
// (FFT size, window, channel or source) or another length starts afresh.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace tonvel_ui::core {

class SpectrumAccumulator {
 public:
  // Folds the spectrum `db` (one level per bin) of the window `stamp` in,
  // weighting it by `alpha` (0 < alpha ≤ 1: 1 − the averaging amount).
  // While `holding`, the hold curve keeps each bin's maximum; otherwise it
  // follows the latest spectrum.
  void update(std::span<const float> db, std::uint64_t stamp, const std::string& key, double alpha, bool holding);

  // The average back in dB; -200 where the power is at or below 1e-20.
  std::vector<float> averaged_db() const;
  const std::vector<float>& hold() const { return hold_; }
  const std::vector<double>& averaged_power() const { return averaged_power_; }

  // Restarts the hold curve from the present average.
  void reset_hold();

 private:
  std::vector<double> averaged_power_;
  std::vector<float> hold_;
  std::uint64_t stamp_ = std::numeric_limits<std::uint64_t>::max();
  std::string key_;
};

}  // namespace tonvel_ui::core
