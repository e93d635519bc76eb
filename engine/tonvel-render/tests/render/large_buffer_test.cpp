// Pages provided ahead of a filling buffer stay within a step of what is
// filled: a reservation larger than what arrives (a stream announcing more
// than it holds) takes no more memory than before.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "large_buffer.hpp"

namespace tonvel_render {
namespace {

// Bytes of [data, data + bytes) resident in memory, in whole pages.
size_t resident_bytes(const void* data, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(data) / page * page;
  const auto last = (reinterpret_cast<uintptr_t>(data) + bytes + page - 1) / page * page;
  std::vector<unsigned char> pages((last - first) / page);
  if (::mincore(reinterpret_cast<void*>(first), last - first, pages.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char p : pages) resident += (p & 1) * page;
  return resident;
}

TEST(PagesAhead, ProvidesPagesOnlyAStepAheadOfWhatIsFilled) {
  constexpr size_t kReserved = size_t{64} << 20;  // floats: 256 MiB
  constexpr size_t kFilled = size_t{1} << 18;     // floats: 1 MiB
  std::vector<float> samples;
  reserve_large(samples, kReserved);
  PagesAhead ahead;
  const std::vector<float> piece(4096, 0.5f);
  while (samples.size() < kFilled) {
    ahead.keep_ahead(samples);
    samples.insert(samples.end(), piece.begin(), piece.end());
  }
  // What is filled, a step of 16 MiB, and a huge page at each end.
  EXPECT_LE(resident_bytes(samples.data(), kReserved * sizeof(float)), size_t{21} << 20);
  EXPECT_GE(resident_bytes(samples.data(), kReserved * sizeof(float)), kFilled * sizeof(float));
}

}  // namespace
}  // namespace tonvel_render
