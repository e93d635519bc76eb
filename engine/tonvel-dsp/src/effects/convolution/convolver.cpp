// Zero-latency convolution: direct-form head plus uniformly partitioned
// overlap-save FFT convolution of the tail.

#include "tonvel_dsp/effects/convolution/convolver.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "effects/convolution/band_sum.hpp"
#include "effects/convolution/head_sum.hpp"

namespace tonvel_dsp::effects::convolution {

Convolver::Convolver(uint32_t n)
    : n_(std::bit_ceil(std::max(n, kMinPartition))),
      fft_(2 * static_cast<size_t>(n_)),
      head_(n_, 0.0f),
      head_line_(2 * static_cast<size_t>(n_), 0.0f),
      parts_(n_ + 1, kMaxPartitions),
      fdl_(n_ + 1, kMaxPartitions),
      input_(2 * static_cast<size_t>(n_), 0.0f),
      work_re_(2 * static_cast<size_t>(n_), 0.0f),
      work_im_(2 * static_cast<size_t>(n_), 0.0f),
      acc_re_(n_ + 1, 0.0f),
      acc_im_(n_ + 1, 0.0f),
      output_(n_, 0.0f) {}

void Convolver::load(std::span<const float> response) {
  const size_t n = n_;
  std::fill(head_.begin(), head_.end(), 0.0f);
  std::copy_n(response.begin(), std::min(n, response.size()), head_.begin());

  const size_t rest = response.size() > n ? response.size() - n : 0;
  partitions_ = static_cast<uint32_t>(std::min<size_t>((rest + n - 1) / n, kMaxPartitions));
  for (size_t i = 0; i < partitions_; ++i) {
    // Partition i holds response samples N(i + 1) … N(i + 2) − 1, padded
    // with N zeros.
    std::fill(work_re_.begin(), work_re_.end(), 0.0f);
    std::fill(work_im_.begin(), work_im_.end(), 0.0f);
    const size_t from = n * (i + 1);
    const size_t count = std::min(n, response.size() - from);
    std::copy_n(response.begin() + static_cast<std::ptrdiff_t>(from), count, work_re_.begin());
    fft_.forward(work_re_, work_im_);
    parts_.store(static_cast<uint32_t>(i), work_re_.data(), work_im_.data());
  }
  clear();
}

void Convolver::clear() {
  std::fill(head_line_.begin(), head_line_.end(), 0.0f);
  fdl_.clear();
  fdl_pos_ = 0;
  std::fill(input_.begin(), input_.end(), 0.0f);
  input_pos_ = 0;
  std::fill(output_.begin(), output_.end(), 0.0f);
}

float Convolver::tick(float x) {
  process(std::span<float>(&x, 1));
  return x;
}

void Convolver::process(std::span<float> x) {
  const uint32_t n = n_;
  float* line = head_line_.data();
  for (size_t at = 0; at < x.size();) {
    // A run ends where the block does, when the tail is transformed.
    const uint32_t run = static_cast<uint32_t>(std::min<size_t>(x.size() - at, n - input_pos_));
    float* in = x.data() + at;
    // Head: the line holds the inputs newest at the lowest address. The
    // run's samples go below the last N − 1 inputs (line[N + 1 …]), so the
    // window of run sample j is line[N − j … 2N − 1 − j]. They also join the
    // tail's current input block. A non-finite sample enters as silence:
    // kept, it would poison every output for the whole response.
    for (uint32_t j = 0; j < run; ++j) {
      const float sample = std::isfinite(in[j]) ? in[j] : 0.0f;
      line[n - j] = sample;
      input_[n + input_pos_ + j] = sample;
    }
    head_outputs(head_.data(), n, line, run, in, core::best_simd_level());
    // The last N − 1 inputs move back to line[N + 1 …].
    std::copy_backward(line + n - run + 1, line + 2 * n - run, line + 2 * n);

    // Tail: computed one block ahead, so each sample's share is ready.
    for (uint32_t i = 0; i < run; ++i) in[i] = in[i] + output_[input_pos_ + i];
    input_pos_ += run;
    at += run;
    if (input_pos_ == n) {
      input_pos_ = 0;
      process_block();
    }
  }
}

void Convolver::process_block() {
  const size_t n = n_;
  if (partitions_ > 0) {
    std::copy(input_.begin(), input_.end(), work_re_.begin());
    std::fill(work_im_.begin(), work_im_.end(), 0.0f);
    fft_.forward(work_re_, work_im_);
    // The newest block's spectrum goes one slot back, so slot (pos + i) mod P
    // holds the block i blocks old.
    fdl_pos_ = fdl_pos_ == 0 ? partitions_ - 1 : fdl_pos_ - 1;
    fdl_.store(fdl_pos_, work_re_.data(), work_im_.data());
    sum_products(fdl_, fdl_pos_, parts_, partitions_, acc_re_.data(), acc_im_.data(),
                 descending_ ? BandOrder::Descending : BandOrder::Ascending,
                 core::best_simd_level());
    descending_ = !descending_;

    // Inverse transform of the conjugate-symmetric spectrum as
    // conj(FFT(conj(X))) / 2N. The input to the forward transform is the
    // conjugate: bins 0 … N as −im, bins N+1 … 2N−1 mirrored.
    for (size_t k = 0; k <= n; ++k) {
      work_re_[k] = acc_re_[k];
      work_im_[k] = -acc_im_[k];
    }
    for (size_t k = n + 1; k < 2 * n; ++k) {
      work_re_[k] = acc_re_[2 * n - k];
      work_im_[k] = acc_im_[2 * n - k];
    }
    fft_.forward(work_re_, work_im_);
    // Overlap-save: the second half is the valid linear convolution.
    const float scale = 1.0f / static_cast<float>(2 * n);
    for (size_t j = 0; j < n; ++j) output_[j] = work_re_[n + j] * scale;
  } else {
    std::fill(output_.begin(), output_.end(), 0.0f);
  }
  std::copy(input_.begin() + static_cast<std::ptrdiff_t>(n), input_.end(), input_.begin());
}

}  // namespace tonvel_dsp::effects::convolution
