#pragma once
// A mip-mapped single-cycle wavetable. Each level holds 2048 points of one
// cycle plus a guard sample equal to the first, built from a limited number of
// harmonics; a read picks the richest level whose harmonics all stay below
// Nyquist for the note's phase increment.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace tonvel_dsp::osc {

struct Wavetable {
  static constexpr size_t kPoints = 2048;
  static constexpr size_t kTableSize = kPoints + 1;
  // The richest level has at most this many harmonics (below Nyquist for
  // increments down to about 1/2046).
  static constexpr size_t kMaxHarmonics = 1023;

  // From the richest level to the poorest; the last level holds 1 harmonic.
  std::vector<std::vector<float>> levels;
  std::vector<size_t> harmonic_counts;

  // Harmonic k (1-based) has sine amplitude amplitudes[k - 1].
  static Wavetable from_harmonics(std::span<const float> amplitudes);
  // pairs[k - 1] = (sine amplitude, cosine amplitude) of harmonic k.
  static Wavetable build(std::span<const std::pair<float, float>> pairs);

  // One linearly interpolated sample at phase in [0, 1) for a note whose phase
  // advances by increment cycles per sample. An empty table reads 0.
  float read(float phase, float increment) const;
};

}  // namespace tonvel_dsp::osc
