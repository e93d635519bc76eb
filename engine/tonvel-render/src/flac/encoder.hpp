#pragma once
// The FLAC writer: one or two channels of 16- or 24-bit integers, fixed
// blocks of 4096 frames, each subframe coded as constant, verbatim or a fixed
// predictor (orders 0 to 4) with partitioned Rice coding, chosen by an exact
// bit count; stereo as mid/side when that is strictly cheaper. No linear
// prediction, escape partitions or wasted bits are ever written.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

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

// The whole file: "fLaC", STREAMINFO and the frames.
std::expected<std::vector<uint8_t>, std::string> encode(
    std::span<const std::vector<int32_t>> channels, uint32_t sample_rate, uint32_t bits);

}  // namespace tonvel_render::flac
