#pragma once
// What the 3D waterfall draws: the newest spectra of a spectrogram engine as
// rows of normalised levels (0 at the floor, 1 at 0 dBFS, above 1 louder
// still), oldest first, one value per frequency point; with the highlighted
// row, the colour map and the amplitude clip. Equal data needs no new
// upload to the graphics card, so the value compares exactly, and a level
// that is no number never compares equal: it forces an upload.

#include <cstdint>
#include <optional>
#include <vector>

#include "tonvel_ui/core/wavelab/color_map.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"

namespace tonvel_ui::core {

struct WaterfallData {
  std::vector<std::vector<float>> levels;
  std::optional<std::int64_t> selected;
  ColorMap map = ColorMap::viridis;
  // On the 0…1 level scale.
  float clip_low = 0;
  float clip_high = 1;

  bool operator==(const WaterfallData&) const = default;
};

class WaterfallBuilder {
 public:
  WaterfallBuilder() = delete;

  // The newest min(n, slices) spectra of the engine's history, oldest
  // first, each reduced to `points` bands between lo and hi Hz (the loudest
  // bin of each band; a NaN never wins). Empty for an empty history, no or
  // negative slices.
  static std::vector<std::vector<float>> levels(const SpectrogramEngine& engine, std::int64_t slices,
                                                std::int64_t points, double lo, double hi, bool log, double floor_db);
  // The same over a history of spectra of `size` frames at `sample_rate`.
  static std::vector<std::vector<float>> levels(const SpectrumHistory& history, std::int64_t size, double sample_rate,
                                                std::int64_t slices, std::int64_t points, double lo, double hi,
                                                bool log, double floor_db);
};

}  // namespace tonvel_ui::core
