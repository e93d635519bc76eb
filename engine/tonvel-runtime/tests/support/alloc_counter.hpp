#pragma once
// Counts every call of the global operator new and operator delete made in
// this test binary, per thread, so that tests can prove that the block
// operations neither allocate nor free:
//
//   HeapScope heap;
//   program.render(position, 64, true, shared);
//   EXPECT_EQ(heap.allocations(), 0u);
//   EXPECT_EQ(heap.frees(), 0u);

#include <cstdint>

namespace tonvel_runtime::testing {

std::uint64_t allocations_on_this_thread();
std::uint64_t frees_on_this_thread();

class HeapScope {
 public:
  HeapScope() : allocations_(allocations_on_this_thread()), frees_(frees_on_this_thread()) {}
  std::uint64_t allocations() const { return allocations_on_this_thread() - allocations_; }
  std::uint64_t frees() const { return frees_on_this_thread() - frees_; }

 private:
  std::uint64_t allocations_;
  std::uint64_t frees_;
};

}  // namespace tonvel_runtime::testing
