#pragma once
// Zero-latency convolution of one channel with an impulse response.
//
// The first N response samples (the head) are applied by a direct N-tap dot
// product each sample, so the output starts on the very sample of the
// input. The rest is cut into partitions of N samples and applied by
// uniformly partitioned overlap-save FFT convolution once per block of N
// inputs: partition i covers response samples N(i + 1) … N(i + 2) − 1, and its
// contribution for a block is ready when the block before it ends, which is
// exactly when the head stops covering it.
//
// All memory is taken at construction; load, tick and process allocate
// nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/analysis/fft/fft.hpp"
#include "tonvel_dsp/effects/convolution/spectrum_bands.hpp"

namespace tonvel_dsp::effects::convolution {

class Convolver {
 public:
  // Longest tail in partitions: with the head, 751 × N response samples
  // (4.005 s at 48000 Hz with N = 256).
  static constexpr uint32_t kMaxPartitions = 750;

  // Smallest partition size; the head's dot product runs in lanes of 8.
  static constexpr uint32_t kMinPartition = 8;

  // A convolver of partition size n (raised to a power of two of at least
  // kMinPartition; the reverb uses 256 and more) with no response loaded:
  // it outputs silence.
  explicit Convolver(uint32_t n);

  // Loads a response: the first N samples (zero-padded) become the head, the
  // rest at most kMaxPartitions partitions. The signal state is left alone;
  // call clear to start from silence.
  void load(std::span<const float> response);

  // Zeroes the histories, the frequency-domain delay line, the buffers and
  // the positions; the loaded response is kept.
  void clear();

  // One input sample in, one output sample out.
  float tick(float x);
  // tick for each sample of x in turn, in place: the same outputs, with
  // the head's dot products taken two samples at a time.
  void process(std::span<float> x);

  uint32_t partition_size() const { return n_; }
  uint32_t partitions() const { return partitions_; }
  // Inputs still to come before the current block ends and the tail's
  // block is transformed.
  uint32_t frames_to_block() const { return n_ - input_pos_; }

 private:
  void process_block();

  uint32_t n_;
  analysis::fft::Fft fft_;  // size 2N
  std::vector<float> head_;          // N taps
  // 2N: the last N − 1 inputs at [N + 1, 2N), newest first; a run of new
  // inputs goes below them, so every window of N inputs is contiguous.
  std::vector<float> head_line_;
  // Spectra, bins 0 … N.
  SpectrumBands parts_;  // kMaxPartitions partitions of the response
  SpectrumBands fdl_;    // spectra of the last input blocks
  uint32_t fdl_pos_ = 0;
  // Each block sums the bands in the opposite order from the one before,
  // starting on the bands still in the cache (see band_sum.hpp).
  bool descending_ = false;
  std::vector<float> input_;  // 2N: previous block, current block
  uint32_t input_pos_ = 0;
  std::vector<float> work_re_;  // 2N
  std::vector<float> work_im_;
  std::vector<float> acc_re_;  // N + 1
  std::vector<float> acc_im_;
  std::vector<float> output_;  // N: tail output of the current block
  uint32_t partitions_ = 0;
};

}  // namespace tonvel_dsp::effects::convolution
