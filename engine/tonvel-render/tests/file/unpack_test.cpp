// Unpacking stored samples at every instruction set gives the floats of the
// sample-by-sample loop, for every stored form and every bit pattern.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "file/unpack.hpp"

namespace tonvel_render::file {
namespace {

using tonvel_dsp::core::SimdLevel;

std::vector<uint8_t> every_pattern(size_t count) {
  std::vector<uint8_t> out(count);
  uint64_t z = 0x1234567;
  for (uint8_t& b : out) {
    z = z * 6364136223846793005ull + 1442695040888963407ull;
    b = static_cast<uint8_t>(z >> 56);
  }
  return out;
}

std::vector<uint32_t> bits_of(const std::vector<float>& x) {
  std::vector<uint32_t> out(x.size());
  if (!x.empty()) std::memcpy(out.data(), x.data(), x.size() * sizeof(float));
  return out;
}

struct Form {
  SampleCoding coding;
  uint32_t bytes;
};

constexpr Form kForms[] = {
    {SampleCoding::U8, 1},    {SampleCoding::S8, 1},    {SampleCoding::S16Le, 2}, {SampleCoding::S16Be, 2},
    {SampleCoding::S24Le, 3}, {SampleCoding::S24Be, 3}, {SampleCoding::S32Le, 4}, {SampleCoding::S32Be, 4},
    {SampleCoding::F32Le, 4}, {SampleCoding::F32Be, 4}, {SampleCoding::F64Le, 8}, {SampleCoding::F64Be, 8},
};

TEST(Unpack, EveryLevelGivesTheScalarFloatsForEveryStoredForm) {
  // Runs of every length up to past two vectors, and a long one, from an
  // odd address; the bytes hold NaNs, infinities and subnormals of both
  // float sizes, and every integer.
  const std::vector<uint8_t> bytes = every_pattern(8 * 4099 + 1);
  std::vector<size_t> counts;
  for (size_t n = 0; n <= 21; ++n) counts.push_back(n);
  counts.push_back(4099);
  for (const Form& form : kForms) {
    for (size_t count : counts) {
      std::vector<float> reference(count);
      unpack_samples(bytes.data() + 1, count, form.coding, reference.data(), SimdLevel::Baseline);
      for (SimdLevel level : {SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (!tonvel_dsp::core::simd_level_supported(level)) continue;
        std::vector<float> got(count + 1, 7.0f);
        unpack_samples(bytes.data() + 1, count, form.coding, got.data(), level);
        EXPECT_EQ(got.back(), 7.0f) << "wrote past the samples";
        got.pop_back();
        EXPECT_EQ(bits_of(got), bits_of(reference))
            << "form " << static_cast<int>(form.coding) << ", " << count << " samples, level "
            << static_cast<int>(level);
      }
    }
  }
}

TEST(Unpack, StreamIntegersAtEveryLevelAndSize) {
  std::vector<int32_t> integers;
  for (int32_t v = -300; v <= 300; ++v) integers.push_back(v * 27961);
  integers.push_back(8388607);
  integers.push_back(-8388608);
  // Out of range, as a corrupt stream without a signature can give: rounded.
  integers.push_back(2147483647);
  for (uint32_t bits : {8u, 12u, 16u, 20u, 24u}) {
    std::vector<float> reference(integers.size());
    for (size_t i = 0; i < integers.size(); ++i) {
      reference[i] = static_cast<float>(integers[i] * std::ldexp(1.0, -static_cast<int>(bits - 1)));
    }
    for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
      if (!tonvel_dsp::core::simd_level_supported(level)) continue;
      std::vector<float> got(integers.size());
      unpack_integers(integers.data(), integers.size(), bits, got.data(), level);
      EXPECT_EQ(bits_of(got), bits_of(reference)) << bits << " bits, level " << static_cast<int>(level);
    }
  }
}

}  // namespace
}  // namespace tonvel_render::file
