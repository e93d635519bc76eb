#pragma once
// Counts every call of the global operator new and operator delete made in
// the test binary, per thread, so that tests can prove that audio-thread
// code neither allocates nor frees, and the bytes the whole process asked
// for:
//
//   tonvel_testing::AllocationScope heap;
//   effect.process(left, right);
//   EXPECT_EQ(heap.allocations(), 0u);
//   EXPECT_EQ(heap.frees(), 0u);
//
// The replacement allocation functions are the object library
// `tonvel_testing_alloc`; a test binary that uses this header links it (and
// defines no other replacement).

#include <cstdint>

namespace tonvel_testing {

// Allocations and frees made on this thread since the program started.
std::uint64_t allocations_on_this_thread();
std::uint64_t frees_on_this_thread();

// Bytes asked for by every thread since the program started: what a piece
// of work costs in memory, wherever it ran (a compile runs on the compiler's
// worker thread).
std::uint64_t bytes_allocated_in_process();

// What this thread allocated and freed while the object lived.
class AllocationScope {
 public:
  AllocationScope() : allocations_(allocations_on_this_thread()), frees_(frees_on_this_thread()) {}
  std::uint64_t allocations() const { return allocations_on_this_thread() - allocations_; }
  std::uint64_t frees() const { return frees_on_this_thread() - frees_; }

 private:
  std::uint64_t allocations_;
  std::uint64_t frees_;
};

}  // namespace tonvel_testing
