// The reverb's network pieces, built for each instruction set.

#include "effects/reverb/network_piece.hpp"

#include <cmath>
#include <cstring>

#include "analysis/fft/passes.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::effects::reverb {

using tonvel_base::saturating_cast;

void split_mod_delays(const float* sine, float length, float depth, size_t count, uint32_t* whole,
                      float* fraction, float& nearest, float& farthest) {
  size_t f = 0;
  if (length + std::fabs(depth) < 2147483648.0f) {
    const core::Lanes lengths = core::all_lanes(length);
    const core::Lanes depths = core::all_lanes(depth);
    const core::Lanes one = core::all_lanes(1.0f);
    core::Lanes near = core::all_lanes(nearest);
    core::Lanes far = core::all_lanes(farthest);
    for (; f + core::kLaneCount <= count; f += core::kLaneCount) {
      core::Lanes d = lengths + depths * core::load_lanes(sine + f);
      d = d > one ? d : one;
      // Never NaN, so the order of the comparisons does not matter.
      near = d < near ? d : near;
      far = d > far ? d : far;
      const core::LaneMask k = __builtin_convertvector(d, core::LaneMask);
      std::memcpy(whole + f, &k, sizeof k);
      core::store_lanes(fraction + f, d - __builtin_convertvector(k, core::Lanes));
    }
    for (size_t q = 0; q < core::kLaneCount; ++q) {
      nearest = core::at_most(nearest, near[q]);
      farthest = core::at_least(farthest, far[q]);
    }
  }
  for (; f < count; ++f) {
    const float d = core::at_least(length + depth * sine[f], 1.0f);
    // Never NaN (at_least leaves 1 for it), so plain comparisons do.
    nearest = core::at_most(nearest, d);
    farthest = core::at_least(farthest, d);
    const float fi = std::floor(d);
    whole[f] = saturating_cast<uint32_t>(fi);
    fraction[f] = d - fi;
  }
}

namespace {

// One piece: the reads, the sums and the taps of every frame come first,
// then the loops' filters and writes with the output filters: each value
// from the same operations in the same order as frame by frame, with the
// long chain of the sum no longer stalling the filters' recurrences. The
// eight lines' filters and writes of a frame are one eight-lane vector
// (two SSE registers, or one AVX register where the caller is built for
// AVX2). Wide (AVX2) pieces also take the sums and taps of eight frames at
// a time, their reads turned from rows of lines into rows of frames.
template <bool Wide>
[[gnu::always_inline]] inline void run_piece_of(NetworkPiece& p) {
  using core::Lanes8;
  constexpr size_t kLines = Reverb::kLines;
  float* const network = p.network;
  const uint32_t mask = p.mask;
  const size_t frames = p.frames;
  alignas(32) float v[kStretch][kLines];
  alignas(32) float quarter_sum[kStretch];
  alignas(32) float taps[2][kStretch];
  // Householder reflection I − (2/8)·J: a quarter of the sum is taken
  // from every line.
  const auto sum_and_taps = [&](size_t f) {
    const float* const vf = v[f];
    float sum = 0.0f;
    for (size_t i = 0; i < kLines; ++i) sum += vf[i];
    quarter_sum[f] = sum / 4.0f;
    taps[0][f] = 0.5f * (vf[0] - vf[2] + vf[4] - vf[6]);
    taps[1][f] = 0.5f * (vf[1] - vf[3] + vf[5] - vf[7]);
  };
  for (size_t f = 0; f < frames; ++f) {
    const uint32_t at = p.write + static_cast<uint32_t>(f);
    float* const vf = v[f];
    // The lines' reads: 0 and 1 modulated, linear between two rows as
    // read_linear_strided reads, the others at their lengths.
    for (size_t k = 0; k < 2; ++k) {
      const uint32_t whole = p.mod_whole[k][f];
      const float a = network[((at - whole) & mask) * kLines + k];
      const float b = network[((at - whole - 1) & mask) * kLines + k];
      vf[k] = a + p.mod_fraction[k][f] * (b - a);
    }
    for (size_t i = 2; i < kLines; ++i) vf[i] = p.rows[i][f * kLines];
    if constexpr (!Wide) sum_and_taps(f);
  }
  if constexpr (Wide) {
    size_t f = 0;
    for (; f + 8 <= frames; f += 8) {
      // Row i: line i's reads of the eight frames.
      Lanes8 x[8];
      for (size_t r = 0; r < 8; ++r) std::memcpy(&x[r], v[f + r], sizeof x[r]);
      analysis::fft::passes::transpose(x);
      Lanes8 sum{};
      for (size_t i = 0; i < kLines; ++i) sum += x[i];
      const Lanes8 quarter = sum / 4.0f;
      const Lanes8 left_taps = 0.5f * (x[0] - x[2] + x[4] - x[6]);
      const Lanes8 right_taps = 0.5f * (x[1] - x[3] + x[5] - x[7]);
      std::memcpy(quarter_sum + f, &quarter, sizeof quarter);
      std::memcpy(taps[0] + f, &left_taps, sizeof left_taps);
      std::memcpy(taps[1] + f, &right_taps, sizeof right_taps);
    }
    for (; f < frames; ++f) sum_and_taps(f);
  }
  Lanes8 gains, damping, state;
  std::memcpy(&gains, p.gains.data(), sizeof gains);
  core::splat(damping, p.damping);
  std::memcpy(&state, p.damping_state.data(), sizeof state);
  std::array<filter::OnePole, 2> low_cut = p.low_cut;
  const float w = p.width;
  uint32_t write = p.write;
  for (size_t f = 0; f < frames; ++f) {
    // Each line's loop gain and damping, then the input of its channel
    // (left into the even lines, right into the odd ones).
    Lanes8 row, s;
    std::memcpy(&row, v[f], sizeof row);
    core::splat(s, quarter_sum[f]);
    const Lanes8 x = gains * (row - s);
    core::flush_of(state, state + damping * (x - state));
    const float half_left = 0.5f * p.diffused[0][f];
    const float half_right = 0.5f * p.diffused[1][f];
    const Lanes8 feed = {half_left, half_right, half_left, half_right,
                         half_left, half_right, half_left, half_right};
    Lanes8 written;
    core::flush_of(written, state + feed);
    std::memcpy(network + static_cast<size_t>(write) * kLines, &written, sizeof written);
    write = (write + 1) & mask;

    const float tl = taps[0][f];
    const float tr = taps[1][f];
    const float yl = tl - low_cut[0].tick(tl);
    const float yr = tr - low_cut[1].tick(tr);
    const float mid = (yl + yr) * 0.5f;
    const float side = (yl - yr) * 0.5f * w;
    p.left[f] = mid + side;
    p.right[f] = mid - side;
  }
  p.write = write;
  std::memcpy(p.damping_state.data(), &state, sizeof state);
  p.low_cut = low_cut;
}

void run_piece_baseline(NetworkPiece& p) { run_piece_of<false>(p); }

[[gnu::target("avx2")]] void run_piece_avx2(NetworkPiece& p) { run_piece_of<true>(p); }

}  // namespace

void run_piece(NetworkPiece& piece, core::SimdLevel level) {
  if (level == core::SimdLevel::Baseline) {
    run_piece_baseline(piece);
  } else {
    run_piece_avx2(piece);
  }
}

}  // namespace tonvel_dsp::effects::reverb
