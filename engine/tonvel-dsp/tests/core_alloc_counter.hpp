#pragma once
// Counts the allocations made through operator new on the calling thread, so
// that tests can prove that real-time code paths allocate nothing:
//
//   tonvel_dsp::testing::AllocationCounter counter;
//   effect.process(left, right);
//   EXPECT_EQ(counter.count(), 0u);
//
// The replacement operator new lives in core_alloc_counter.cpp; the module's
// test binary must define no other.

#include <cstdint>

namespace tonvel_dsp::testing {

// Allocations made on this thread since the program started.
uint64_t allocations_on_this_thread();

class AllocationCounter {
 public:
  AllocationCounter() : start_(allocations_on_this_thread()) {}
  uint64_t count() const { return allocations_on_this_thread() - start_; }

 private:
  uint64_t start_;
};

}  // namespace tonvel_dsp::testing
