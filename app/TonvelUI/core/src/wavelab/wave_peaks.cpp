#include "tonvel_ui/core/wavelab/wave_peaks.hpp"

#include <algorithm>
#include <array>

namespace tonvel_ui::core {

namespace {

// Whole blocks are scanned as this many interleaved runs, each keeping its
// own extremes, which the compiler turns into vector instructions; the runs
// are then combined. Every run starts from the block's first sample and
// only a strictly smaller (larger) sample replaces its extreme, as in one
// scan, so a NaN never does and the extremes are the same.
constexpr std::size_t kRuns = 8;
static_assert(WavePeaks::kBlockFrames % kRuns == 0);

struct Extremes {
  float lo;
  float hi;
};

Extremes scan_block(const float* block, std::size_t count) {
  float mn = block[0];
  float mx = block[0];
  std::size_t j = 1;
  if (count % kRuns == 0) {
    std::array<float, kRuns> run_lo;
    std::array<float, kRuns> run_hi;
    run_lo.fill(mn);
    run_hi.fill(mx);
    for (std::size_t i = 0; i < count; i += kRuns) {
      for (std::size_t r = 0; r < kRuns; ++r) {
        const float v = block[i + r];
        run_lo[r] = v < run_lo[r] ? v : run_lo[r];
        run_hi[r] = v > run_hi[r] ? v : run_hi[r];
      }
    }
    for (std::size_t r = 0; r < kRuns; ++r) {
      mn = run_lo[r] < mn ? run_lo[r] : mn;
      mx = run_hi[r] > mx ? run_hi[r] : mx;
    }
    j = count;
  }
  for (; j < count; ++j) {
    const float v = block[j];
    mn = v < mn ? v : mn;
    mx = v > mx ? v : mx;
  }
  return {mn, mx};
}

}  // namespace

WavePeaks::WavePeaks(std::span<const float> channel) {
  const std::size_t block = kBlockFrames;
  const std::size_t count = (channel.size() + block - 1) / block;
  lo.resize(count);
  hi.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t start = k * block;
    const Extremes e = scan_block(channel.data() + start, std::min(block, channel.size() - start));
    lo[k] = e.lo;
    hi[k] = e.hi;
  }
}

}  // namespace tonvel_ui::core
