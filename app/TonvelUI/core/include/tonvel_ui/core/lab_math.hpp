#pragma once
// The arithmetic the plots of the wave lab and the instrument lab share, so
// that every plot picks spectrum peaks, places axis ticks, measures a period
// and sums a block of samples the same way. Pure functions.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonvel_ui::core {

class LabMath {
 public:
  LabMath() = delete;

  struct Peak {
    double hz = 0;
    double db = 0;

    bool operator==(const Peak&) const = default;
  };

  struct Stats {
    // The largest sample magnitude.
    double peak = 0;
    double rms = 0;
    // The mean: the DC offset.
    double dc = 0;

    bool operator==(const Stats&) const = default;
  };

  // Up to `count` local maxima of a dB spectrum (one level per bin of
  // `bin_hz`), strongest first, each above `floor_db` and at least
  // `min_separation` bins from every stronger one taken, refined by a
  // parabola through the bin and its neighbours. The first and last bins are
  // never peaks; on a flat top only the plateau's last bin is.
  static std::vector<Peak> top_peaks(std::span<const float> spectrum, double bin_hz, std::int64_t count,
                                     double floor_db, std::int64_t min_separation);

  // Ascending axis ticks within lo…hi: 1, 2 and 5 per decade on a
  // logarithmic axis, otherwise multiples of the 1-2-5 step nearest above
  // an eighth of the span. None when hi is below lo or a bound is not
  // finite.
  static std::vector<double> frequency_ticks(double lo, double hi, bool log);

  // The mean distance in samples between rising crossings of `level` (a
  // crossing where one sample is below the level and the next at or above
  // it, placed by linear interpolation); none with fewer than two.
  static std::optional<double> period(std::span<const float> samples, float level);

  // Peak, RMS and mean of a block; all 0 for an empty one.
  static Stats stats(std::span<const float> samples);
};

}  // namespace tonvel_ui::core
