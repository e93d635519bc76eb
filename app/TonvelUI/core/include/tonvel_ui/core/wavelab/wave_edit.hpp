#pragma once
// The wave editor's non-destructive edits: each one a value (gain, fades,
// reverse, silence over a frame range, or normalise of the whole signal),
// and a list of them applied in order to a fresh copy of the loaded
// samples. The loaded samples are never changed; the list is the whole
// record of what the user did.

#include <cstdint>
#include <string>
#include <vector>

namespace tonvel_ui::core {

// Samples per channel, 32-bit, full scale ±1.
using WaveChannels = std::vector<std::vector<float>>;

enum class WaveEditKind { gain, fadeIn, fadeOut, reverse, silence, normalize };

struct WaveEdit {
  WaveEditKind kind = WaveEditKind::gain;
  // The half-open frame range [lower, upper); normalise has none.
  std::int64_t lower = 0;
  std::int64_t upper = 0;
  // The gain's level or normalise's target peak, dB (dBFS).
  double db = 0;

  static WaveEdit gain(std::int64_t lower, std::int64_t upper, double db) {
    return {WaveEditKind::gain, lower, upper, db};
  }
  static WaveEdit fade_in(std::int64_t lower, std::int64_t upper) { return {WaveEditKind::fadeIn, lower, upper, 0}; }
  static WaveEdit fade_out(std::int64_t lower, std::int64_t upper) { return {WaveEditKind::fadeOut, lower, upper, 0}; }
  static WaveEdit reverse(std::int64_t lower, std::int64_t upper) { return {WaveEditKind::reverse, lower, upper, 0}; }
  static WaveEdit silence(std::int64_t lower, std::int64_t upper) { return {WaveEditKind::silence, lower, upper, 0}; }
  static WaveEdit normalize(double peak_db) { return {WaveEditKind::normalize, 0, 0, peak_db}; }

  // The caption in the edit list: "Gain -6.0 dB · 48000 frames",
  // "Reverse · 100 frames", "Normalise to -1.0 dBFS". The count is the
  // stored range's, before any clamping to the signal.
  std::string title() const;

  // The same kind and payload; levels compare as numbers, so a NaN level
  // never equals and 0 dB equals -0 dB.
  bool operator==(const WaveEdit& other) const;
};

class WaveEditList {
 public:
  std::vector<WaveEdit> edits;

  // The channels with every edit applied in order. Only the first F frames
  // of each channel are ever touched, F being the shortest channel's
  // length; lengths never change.
  WaveChannels apply(const WaveChannels& channels) const;
  // The same into `out`, whose storage is reused: the editor re-applies the
  // list after every change, and a second copy of a long signal is the
  // largest allocation it makes. Should an allocation fail (std::bad_alloc),
  // `out` may hold part of a result: a caller that must keep its previous
  // result applies into a scratch value and swaps.
  void apply(const WaveChannels& channels, WaveChannels& out) const;

  bool operator==(const WaveEditList&) const = default;
};

}  // namespace tonvel_ui::core
