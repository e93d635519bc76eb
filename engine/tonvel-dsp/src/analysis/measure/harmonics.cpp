#include "tonvel_dsp/analysis/measure/harmonics.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/analysis/fft/spectrum.hpp"
#include "tonvel_dsp/analysis/fft/window.hpp"

namespace tonvel_dsp::analysis::measure {
namespace {

constexpr float kFloorDb = -200.0f;
// A peak quieter than this is not taken as a harmonic.
constexpr float kFoundDb = -150.0f;
// Bins on each side of a found harmonic that belong to it, not to the noise
// (the main lobe of the Blackman-Harris window is 4 bins wide on each side).
constexpr int64_t kLobeBins = 4;

}  // namespace

HarmonicAnalysis analyze_harmonics(std::span<const float> samples, uint32_t harmonics,
                                   size_t fft_size, float rate, float fundamental) {
  using tonvel_base::saturating_cast;
  const size_t N = fft_size;
  fft::Spectrum spectrum(N, fft::Window::kBlackmanHarris);
  const size_t half = N / 2;
  std::vector<float> magnitude(half + 1);
  spectrum.analyze(samples, magnitude);
  std::vector<float> level(half + 1);
  for (size_t k = 0; k <= half; ++k) {
    level[k] = magnitude[k] > 1e-10f ? 20.0f * std::log10(magnitude[k]) : kFloorDb;
  }
  const float bw = rate / static_cast<float>(N);
  std::vector<bool> used(half + 1, false);
  const float f0 = fundamental;
  float F = f0;

  HarmonicAnalysis out{};
  const uint32_t count = std::max<uint32_t>(harmonics, 1);
  const int64_t last_bin = static_cast<int64_t>(half) - 1;
  for (uint32_t k = 1; k <= count; ++k) {
    if (f0 * static_cast<float>(k) >= rate / 2.0f - 4.0f * bw) break;
    const float e = k == 1 ? f0 : F * static_cast<float>(k);
    const int64_t lo = std::max<int64_t>(saturating_cast<int64_t>(std::floor(0.96f * e / bw)), 1);
    const int64_t hi =
        std::min(std::max(saturating_cast<int64_t>(std::ceil(1.04f * e / bw)), lo + 1), last_bin);
    // A search range past the last usable bin (small FFTs, high harmonics)
    // finds nothing: its candidate would have no right-hand neighbour. The
    // ranges of neighbouring high harmonics overlap (±4 % of 20·F and of
    // 21·F share bins), and a peak serves one harmonic at most: the bins of
    // a harmonic already found are no candidates, so the same partial is
    // never listed, nor counted in the distortion, twice.
    bool found = false;
    std::optional<size_t> candidate;
    for (int64_t b = lo; b <= hi; ++b) {
      if (used[static_cast<size_t>(b)]) continue;
      // Ties go to the higher bin.
      if (!candidate || level[static_cast<size_t>(b)] >= level[*candidate]) candidate = static_cast<size_t>(b);
    }
    if (candidate) {
      const size_t q = *candidate;
      const float a = level[q - 1], b = level[q], c = level[q + 1];
      const bool peak = b > kFloorDb && a <= b && b >= c;
      if (peak) {
        const float den = a + c - 2.0f * b;
        const float delta =
            std::fabs(den) < 1e-12f ? 0.0f : tonvel_base::clamp((a - c) * 0.5f / den, -0.5f, 0.5f);
        const float peak_level = b - 0.25f * (a - c) * delta;
        if (peak_level > kFoundDb) {
          const float measured = bw * (static_cast<float>(q) + delta);
          if (k == 1) F = measured;
          const int64_t from = std::max<int64_t>(static_cast<int64_t>(q) - kLobeBins, 0);
          const int64_t to = std::min<int64_t>(static_cast<int64_t>(q) + kLobeBins, half);
          for (int64_t i = from; i <= to; ++i) used[static_cast<size_t>(i)] = true;
          const float expected = F * static_cast<float>(k);
          out.harmonics.push_back(
              {k, expected, measured, peak_level, 1200.0f * std::log2(measured / expected)});
          found = true;
        }
      }
    }
    if (!found) out.harmonics.push_back({k, e, e, kFloorDb, 0.0f});
  }

  const double a1 =
      out.harmonics.empty()
          ? 1e-12
          : std::fmax(std::pow(10.0, out.harmonics[0].level_db / 20.0), 1e-12);
  double ph = 0.0;
  for (size_t i = 1; i < out.harmonics.size(); ++i) {
    const double amp = std::pow(10.0, out.harmonics[i].level_db / 20.0);
    ph += amp * amp;
  }

  // Equivalent noise bandwidth of the window, in bins.
  double sum_w = 0.0, sum_w2 = 0.0;
  for (float w : spectrum.window()) {
    sum_w += w;
    sum_w2 += static_cast<double>(w) * w;
  }
  const double J = static_cast<double>(N) * sum_w2 / (sum_w * sum_w);
  double noise = 0.0;
  for (size_t b = 1; b <= half; ++b) {
    if (!used[b]) noise += static_cast<double>(magnitude[b]) * magnitude[b] / 2.0;
  }
  const double pn = noise / J;

  out.fundamental = F;
  out.thd_percent = static_cast<float>(100.0 * std::sqrt(ph) / a1);
  out.thd_n_percent = static_cast<float>(100.0 * std::sqrt((ph / 2.0 + pn) / (a1 * a1 / 2.0)));
  out.noise_db = pn > 1e-20 ? static_cast<float>(10.0 * std::log10(pn)) : kFloorDb;

  double num = 0.0, den = 0.0;
  int fitted = 0;
  for (size_t i = 1; i < out.harmonics.size(); ++i) {
    const Harmonic& h = out.harmonics[i];
    if (!(h.level_db > kFoundDb)) continue;
    const double k = h.number;
    const double ratio = static_cast<double>(h.measured) / (static_cast<double>(F) * k);
    num += k * k * (ratio * ratio - 1.0);
    den += k * k * k * k;
    ++fitted;
  }
  out.inharmonicity = fitted >= 2 && den > 0.0 ? static_cast<float>(num / den) : 0.0f;
  return out;
}

}  // namespace tonvel_dsp::analysis::measure
