#pragma once
// The FLAC writer: one or two channels of 16- or 24-bit integers, fixed
// blocks of 4096 frames, each subframe coded as constant, verbatim or a fixed
// predictor (orders 0 to 4) with partitioned Rice coding, chosen by an exact
// bit count; stereo as mid/side when that is strictly cheaper. No linear
// prediction, escape partitions or wasted bits are ever written.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "flac/stream_info.hpp"
#include "tonvel_base/md5.hpp"

namespace tonvel_render::flac {

inline constexpr uint32_t kBlockSize = 4096;
inline constexpr uint32_t kMaxPredictorOrder = 4;
inline constexpr uint32_t kMaxPartitionOrder = 6;

enum class SubframeKind { Constant, Verbatim, Fixed };

// The plan for one subframe; only the chosen plan is ever written.
struct Subframe {
  SubframeKind kind = SubframeKind::Verbatim;
  uint32_t order = 0;
  std::vector<uint32_t> rice_parameters;
  uint32_t partition_order = 0;
  uint64_t cost_bits = 0;
};

// Sample and residual buffers reused for every subframe of a stream.
struct PlanScratch {
  std::vector<int32_t> narrow;       // the block in 32 bits, when that is exact
  std::vector<uint32_t> folded;      // residuals mapped to unsigned (zig-zag)
};

// The residuals of samples[order .. count) under the fixed predictor of that
// order, written to the front of `out`.
void fixed_residual(const int64_t* samples, uint32_t count, uint32_t order, int64_t* out);

// Chooses the cheapest coding of one block of one channel at `bits` bits per
// sample. Ties go to the simpler plan: verbatim over fixed, lower predictor
// orders and smaller partition orders first.
Subframe plan_subframe(std::span<const int64_t> block, uint32_t bits, PlanScratch& scratch);

// The encoder for a stream that arrives piece by piece: samples go in, and
// each block of 4096 frames is coded as soon as it is complete, so memory
// stays at one block whatever the stream's length. The stream begins with
// kStreamHeaderBytes bytes of header that only `finish` can give (lengths,
// frame sizes, MD5): a writer leaves room for them and fills them in last.
// The bytes are exactly those of `encode` on the same samples.
class StreamEncoder {
 public:
  // Checks the channel count, the sample size and the rate, in that order.
  [[nodiscard]] static std::expected<StreamEncoder, std::string> open(uint32_t channels, uint32_t sample_rate,
                                                                      uint32_t bits);

  // Appends `frames` frames, one slice per channel; the frames of every
  // completed block are coded onto the end of `out`. Fails on a sample
  // outside the sample size, or when the stream would reach 2^36 frames.
  [[nodiscard]] std::expected<void, std::string> push(std::span<const int32_t* const> channels, uint64_t frames,
                                                      std::vector<uint8_t>& out);

  // Codes the last, shorter block onto `out` and returns the header bytes
  // ("fLaC" and STREAMINFO) that belong at the start of the stream.
  std::array<uint8_t, kStreamHeaderBytes> finish(std::vector<uint8_t>& out);

  uint64_t frames() const { return total_; }

 private:
  StreamEncoder() = default;
  void code_block(std::vector<uint8_t>& out);

  uint32_t channels_ = 0;
  uint32_t sample_rate_ = 0;
  uint32_t bits_ = 0;
  uint32_t filled_ = 0;  // frames of the pending block
  uint64_t total_ = 0;
  uint64_t index_ = 0;   // frame number of the pending block
  uint32_t min_frame_ = 0;
  uint32_t max_frame_ = 0;
  tonvel_base::md5::Md5 digest_;
  std::vector<uint8_t> md5_buffer_;
  PlanScratch scratch_;
  std::array<std::vector<int64_t>, 4> blocks_;  // left, right, mid, side
};

// The whole file: "fLaC", STREAMINFO and the frames.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> encode(std::span<const std::vector<int32_t>> channels,
                                                                      uint32_t sample_rate, uint32_t bits);

}  // namespace tonvel_render::flac
