// Replacement global allocation functions that count every allocation per
// thread (see core_alloc_counter.hpp).

#include "core_alloc_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

// The counter is kept per thread, so other threads' allocations never show in a count, and deletes
// never lower it.
thread_local uint64_t t_allocations = 0;

void* counted_alloc(std::size_t size) {
  ++t_allocations;
  // malloc(0) may return null, which would be taken for failure and thrown; asking for one byte
  // avoids that.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
  ++t_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  // std::aligned_alloc needs a size that is a multiple of the alignment: size 10 at alignment 32
  // becomes 32, and 0 becomes 32.
  std::size_t rounded = (size + a - 1) / a * a;
  if (rounded == 0) rounded = a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace tonvel_dsp::testing {
// The running total for this thread; AllocationCounter subtracts its starting value from it.
uint64_t allocations_on_this_thread() { return t_allocations; }
}  // namespace tonvel_dsp::testing

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  return counted_aligned_alloc(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return counted_aligned_alloc(size, align);
}
// The nothrow forms count too, and on failure they return null rather than throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++t_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++t_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
// Every form of new above gets its memory from malloc or aligned_alloc, and free releases both, so
// every delete maps to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
