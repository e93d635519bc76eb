#pragma once
// Harmonic analysis of a tone at a known fundamental: the level and tuning of
// each harmonic from a Blackman-Harris spectrum, total harmonic distortion,
// THD+N, the noise level and the inharmonicity coefficient B of
// f_k = k·F·sqrt(1 + B·k²).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::measure {

struct Harmonic {
  uint32_t number;       // 1 for the fundamental
  float expected;        // Hz
  float measured;        // Hz (the expected frequency when not found)
  float level_db;        // -200 when not found
  float deviation_cents;
};

struct HarmonicAnalysis {
  std::vector<Harmonic> harmonics;
  float fundamental;    // the measured first harmonic, or the given fundamental
  float thd_percent;
  float thd_n_percent;
  float noise_db;
  float inharmonicity;  // B
};

// Analyses the first fft_size samples (zero-padded) for up to `harmonics`
// harmonics of fundamental Hz, stopping at the first one within 4 bins of
// Nyquist. fft_size must be a power of two in [2, 65536] (an internal fault
// otherwise).
HarmonicAnalysis analyze_harmonics(std::span<const float> samples, uint32_t harmonics,
                                   size_t fft_size, float rate, float fundamental);

}  // namespace tonvel_dsp::analysis::measure
