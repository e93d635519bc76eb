#include "tonvel_dsp/filter/oversampler2x.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/bessel_i0.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::filter {

std::vector<float> Oversampler2x::half_band_taps(uint32_t n) {
  using tonvel_base::kPi;
  constexpr double kBeta = 8.0;
  const double i0_beta = core::bessel_i0(kBeta, 1e-12);
  const double centre = (static_cast<double>(n) - 1.0) / 2.0;
  std::vector<double> h(n);
  double total = 0.0;
  for (uint32_t i = 0; i < n; ++i) {
    const double m = static_cast<double>(i) - centre;
    const double sinc = m == 0.0 ? 0.5 : std::sin(kPi * m * 0.5) / (kPi * m);
    const double x = n > 1 ? 2.0 * i / (static_cast<double>(n) - 1.0) - 1.0 : 0.0;
    const double z = kBeta * std::sqrt(std::fmax(1.0 - x * x, 0.0));
    h[i] = sinc * (core::bessel_i0(z, 1e-12) / i0_beta);
    total += h[i];
  }
  std::vector<float> taps(n);
  for (uint32_t i = 0; i < n; ++i) taps[i] = static_cast<float>(h[i] / total);
  return taps;
}

Oversampler2x Oversampler2x::with_taps(uint32_t n) {
  std::vector<float> taps = half_band_taps(n);
  return Oversampler2x{Fir(taps), Fir(std::move(taps))};
}

namespace {

// Output lanes computed together: two SSE registers of sums.
constexpr uint32_t kLanes = 8;
// Past inputs a block sum reaches back to: (kMaxBlockTaps - 1) / 2.
constexpr uint32_t kMaxReach = (Oversampler2x::kMaxBlockTaps - 1) / 2;
// A linear run of one stream: the reach of past samples, the block, and a
// zeroed pad that the last group of lanes may read past the block's end.
using Run = std::array<float, kMaxReach + Oversampler2x::kMaxBlock + kLanes>;

// One term of a block sum: out[j] += tap · src[j].
struct Term {
  float tap;
  const float* src;
};

// out[j] = Σ terms[t].tap · terms[t].src[j] for j < m, each sum starting from
// zero and taking the terms in order, as the per-sample dot product does.
void sum_terms(std::span<const Term> terms, float* out, uint32_t m) {
  for (uint32_t j0 = 0; j0 < m; j0 += kLanes) {
    float acc[kLanes] = {};
    for (const Term& t : terms) {
      const float* s = t.src + j0;
      for (uint32_t l = 0; l < kLanes; ++l) acc[l] += t.tap * s[l];
    }
    std::copy_n(acc, std::min(kLanes, m - j0), out + j0);
  }
}

// Whether a filter's block sums can be taken: an odd count within the limit.
bool block_ready(const Fir& f) {
  const auto n = static_cast<uint32_t>(f.taps.size());
  return n % 2 == 1 && n <= Oversampler2x::kMaxBlockTaps;
}

// The ring's newest n samples, newest first.
const float* newest(const Fir& f) { return f.history.data() + f.position; }

// Rewrites the ring, at position 0, from its newest n samples given newest
// first by `sample(k)`.
template <typename Sample>
void refill(Fir& f, Sample&& sample) {
  const size_t n = f.taps.size();
  for (size_t k = 0; k < n; ++k) f.history[k] = f.history[k + n] = sample(k);
  f.position = 0;
}

}  // namespace

void Oversampler2x::upsample_block(std::span<const float> x, std::span<float> even,
                                   std::span<float> odd) {
  if (x.size() > kMaxBlock) {  // longer spans go in pieces
    for (size_t at = 0; at < x.size(); at += kMaxBlock) {
      const size_t len = std::min<size_t>(kMaxBlock, x.size() - at);
      upsample_block(x.subspan(at, len), even.subspan(at, len), odd.subspan(at, len));
    }
    return;
  }
  const auto m = static_cast<uint32_t>(x.size());
  if (!block_ready(up)) {
    for (uint32_t j = 0; j < m; ++j) {
      const auto pair = upsample(x[j]);
      even[j] = pair[0];
      odd[j] = pair[1];
    }
    return;
  }
  // The zero-stuffed stream is 2x[t] at even places and 0 at odd ones; its
  // ring holds, newest first, 0, 2x[-1], 0, 2x[-2], ...
  const auto n = static_cast<uint32_t>(up.taps.size());
  const uint32_t reach = (n - 1) / 2;
  Run run;
  const float* ring = newest(up);
  for (uint32_t p = 0; p < reach; ++p) run[reach - 1 - p] = ring[2 * p + 1];
  for (uint32_t j = 0; j < m; ++j) run[reach + j] = 2.0f * x[j];
  std::fill_n(run.begin() + reach + m, kLanes, 0.0f);
  const float* now = run.data() + reach;
  // Even outputs weigh 2x[j - i] with tap 2i; odd outputs with tap 2i + 1.
  std::array<Term, kMaxReach + 1> terms;
  for (uint32_t i = 0; i <= reach; ++i) terms[i] = {up.taps[2 * i], now - i};
  sum_terms(std::span(terms).first(reach + 1), even.data(), m);
  for (uint32_t i = 0; i < reach; ++i) terms[i] = {up.taps[2 * i + 1], now - i};
  sum_terms(std::span(terms).first(reach), odd.data(), m);
  // The newest sample is now[m - 1]; a block shorter than the reach takes
  // the older ones from before now, so the offsets are signed.
  const auto last = static_cast<std::ptrdiff_t>(m) - 1;
  if (m > 0) {
    refill(up, [&](size_t k) {
      return k % 2 == 0 ? 0.0f : now[last - static_cast<std::ptrdiff_t>((k - 1) / 2)];
    });
  }
}

void Oversampler2x::downsample_block(std::span<const float> even, std::span<const float> odd,
                                     std::span<float> out) {
  if (out.size() > kMaxBlock) {  // longer spans go in pieces
    for (size_t at = 0; at < out.size(); at += kMaxBlock) {
      const size_t len = std::min<size_t>(kMaxBlock, out.size() - at);
      downsample_block(even.subspan(at, len), odd.subspan(at, len), out.subspan(at, len));
    }
    return;
  }
  const auto m = static_cast<uint32_t>(out.size());
  if (!block_ready(down)) {
    for (uint32_t j = 0; j < m; ++j) out[j] = downsample(even[j], odd[j]);
    return;
  }
  // The ring holds, newest first, odd[-1], even[-1], odd[-2], even[-2], ...
  const auto n = static_cast<uint32_t>(down.taps.size());
  const uint32_t reach = (n - 1) / 2;
  Run ev, od;
  const float* ring = newest(down);
  for (uint32_t p = 0; p < reach; ++p) {
    od[reach - 1 - p] = ring[2 * p];
    ev[reach - 1 - p] = ring[2 * p + 1];
  }
  std::copy_n(even.begin(), m, ev.begin() + reach);
  std::copy_n(odd.begin(), m, od.begin() + reach);
  std::fill_n(ev.begin() + reach + m, kLanes, 0.0f);
  std::fill_n(od.begin() + reach + m, kLanes, 0.0f);
  const float* ev_now = ev.data() + reach;
  const float* od_now = od.data() + reach;
  // Output j weighs, newest first, even[j], odd[j - 1], even[j - 1], ...
  std::array<Term, Oversampler2x::kMaxBlockTaps> terms;
  for (uint32_t k = 0; k < n; ++k) {
    terms[k] = {down.taps[k], k % 2 == 0 ? ev_now - k / 2 : od_now - (k + 1) / 2};
  }
  sum_terms(std::span(terms).first(n), out.data(), m);
  // As in upsample_block: a short block reaches back before now.
  const auto last = static_cast<std::ptrdiff_t>(m) - 1;
  if (m > 0) {
    refill(down, [&](size_t k) {
      return k % 2 == 0 ? od_now[last - static_cast<std::ptrdiff_t>(k / 2)]
                        : ev_now[last - static_cast<std::ptrdiff_t>((k - 1) / 2)];
    });
  }
}

}  // namespace tonvel_dsp::filter
