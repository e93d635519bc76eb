#include "tonvel_dsp/core/lanes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using tonvel_dsp::core::Lanes;

// Values where a lane form most easily parts from the scalar function: both
// zeros, halves either side of zero, the edges of the exactly-whole range
// (2^23), the integer range's edges, subnormals, the flush threshold,
// infinities and NaN.
const std::vector<float>& awkward_values() {
  static const std::vector<float> values = {
      0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, -0.49999997f, 1.0f, -1.0f, 1.5f, -1.5f,
      2.5f, -2.5f, 8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 16777217.0f,
      2147483648.0f, -2147483648.0f, 3.0e9f, -3.0e9f, 1e-45f, -1e-45f, 1e-20f, -1e-20f,
      1.0000001e-20f, -1.0000001e-20f, std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.999999f,
      -0.999999f, 123.456f, -123.456f};
  return values;
}

// Runs `lanes` over the values four at a time and compares each lane's bits
// with `scalar` of the same value.
template <typename LaneFn, typename ScalarFn>
void expect_same_bits(LaneFn lanes, ScalarFn scalar, const char* what) {
  const auto& values = awkward_values();
  for (size_t first = 0; first < values.size(); first += 4) {
    alignas(16) float in[4] = {};
    for (size_t j = 0; j < 4 && first + j < values.size(); ++j) in[j] = values[first + j];
    alignas(16) float out[4];
    tonvel_dsp::core::store_lanes(out, lanes(tonvel_dsp::core::load_lanes(in)));
    for (size_t j = 0; j < 4; ++j) {
      const float want = scalar(in[j]);
      EXPECT_EQ(std::bit_cast<uint32_t>(out[j]), std::bit_cast<uint32_t>(want))
          << what << "(" << in[j] << ") gave " << out[j] << ", scalar " << want;
    }
  }
}

TEST(Lanes, EachLaneMatchesTheScalarFunctionBitForBit) {
  expect_same_bits(tonvel_dsp::core::floor_lanes, [](float x) { return std::floor(x); }, "floor");
  expect_same_bits(tonvel_dsp::core::abs_lanes, [](float x) { return std::fabs(x); }, "abs");
  expect_same_bits(tonvel_dsp::core::flush_lanes, tonvel_dsp::core::flush, "flush");
}

TEST(Lanes, MaxAndMinKeepTheStandardNanAndZeroRules) {
  const auto& values = awkward_values();
  for (float a : values) {
    for (float b : {0.0f, -0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
      alignas(16) float hi[4], lo[4];
      tonvel_dsp::core::store_lanes(hi, tonvel_dsp::core::max_lanes(Lanes{a, a, a, a}, Lanes{b, b, b, b}));
      tonvel_dsp::core::store_lanes(lo, tonvel_dsp::core::min_lanes(Lanes{a, a, a, a}, Lanes{b, b, b, b}));
      EXPECT_EQ(std::bit_cast<uint32_t>(hi[0]), std::bit_cast<uint32_t>(std::max(a, b))) << a << " " << b;
      EXPECT_EQ(std::bit_cast<uint32_t>(lo[0]), std::bit_cast<uint32_t>(std::min(a, b))) << a << " " << b;
    }
  }
}

// take_where moves the bits of the chosen lanes, the awkward values
// included (a select through float operations could quiet a NaN or mix up
// the zeros), and leaves the other lanes as they were.
TEST(Lanes, TakeWhereMovesTheChosenLanesBitForBit) {
  using tonvel_dsp::core::LaneMask;
  const auto& values = awkward_values();
  const float signalling = std::bit_cast<float>(0x7FA00001u);
  for (float x : values) {
    for (const LaneMask m : {LaneMask{-1, 0, -1, 0}, LaneMask{0, -1, 0, -1}, LaneMask{}, ~LaneMask{}}) {
      Lanes to{-0.0f, signalling, x, 1.0f};
      const Lanes from{x, -0.0f, signalling, x};
      const Lanes before = to;
      tonvel_dsp::core::take_where(to, from, m);
      for (size_t j = 0; j < 4; ++j) {
        const float want = m[j] != 0 ? from[j] : before[j];
        EXPECT_EQ(std::bit_cast<uint32_t>(to[j]), std::bit_cast<uint32_t>(want)) << x << ", lane " << j;
      }
    }
  }
}

}  // namespace

namespace {

// Every lane of a square of rows lands in its mirrored place, its bits
// untouched (a NaN payload and -0 included), at every width.
template <class V>
void expect_transposed() {
  constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
  V rows[kWidth];
  const auto value = [](size_t i, size_t j) {
    return std::bit_cast<float>(static_cast<uint32_t>(0x7FC00000u + i * 64 + j));
  };
  for (size_t i = 0; i < kWidth; ++i) {
    for (size_t j = 0; j < kWidth; ++j) rows[i][j] = value(i, j);
  }
  rows[1][0] = -0.0f;
  tonvel_dsp::core::transpose_of(rows);
  for (size_t i = 0; i < kWidth; ++i) {
    for (size_t j = 0; j < kWidth; ++j) {
      const float want = i == 0 && j == 1 ? -0.0f : value(j, i);
      EXPECT_EQ(std::bit_cast<uint32_t>(rows[i][j]), std::bit_cast<uint32_t>(want))
          << kWidth << " lanes, row " << i << ", lane " << j;
    }
  }
}

TEST(CoreLanes, TransposeMirrorsASquareOfRows) {
  expect_transposed<tonvel_dsp::core::Lanes>();
  expect_transposed<tonvel_dsp::core::Lanes8>();
  expect_transposed<tonvel_dsp::core::Lanes16>();
}

}  // namespace
