#pragma once
// Counts every call of the global operator new in this test binary, so that
// tests can prove that the audio-thread calls never allocate.

#include <cstddef>

namespace tonvel_instruments::testing {

// Number of operator new calls made by this thread so far.
size_t allocation_count();

// Allocations made by this thread while the object lived.
class AllocationScope {
 public:
  AllocationScope() : start_(allocation_count()) {}
  size_t count() const { return allocation_count() - start_; }

 private:
  size_t start_;
};

}  // namespace tonvel_instruments::testing
