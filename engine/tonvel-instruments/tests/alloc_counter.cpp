/*
 * Replaces the global operator new and delete forms so that each allocation bumps a per-thread
 * counter, then takes memory from malloc, or from aligned_alloc when the alignment exceeds
 * max_align_t. Every delete form hands the pointer to free, which accepts both kinds of block.
 */
#include "alloc_counter.hpp"

#include <cstdlib>
#include <new>

namespace {
// Per thread, so allocations made by other threads never reach a test's tally.
thread_local size_t g_allocations = 0;

void* counted_alloc(size_t size, size_t align) {
  ++g_allocations;
  // malloc(0) may return null, which would throw below, so a zero-byte request takes one byte.
  if (size == 0) size = 1;
  void* p = nullptr;
  if (align <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    // aligned_alloc needs the size to be a multiple of the alignment: a size of 100 with an
    // alignment of 64 rounds up to 128.
    size = (size + align - 1) / align * align;
    p = std::aligned_alloc(align, size);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace tonvel_instruments::testing {
size_t allocation_count() { return g_allocations; }
}  // namespace tonvel_instruments::testing

void* operator new(size_t size) { return counted_alloc(size, alignof(std::max_align_t)); }
void* operator new[](size_t size) { return counted_alloc(size, alignof(std::max_align_t)); }
void* operator new(size_t size, std::align_val_t al) {
  return counted_alloc(size, static_cast<size_t>(al));
}
void* operator new[](size_t size, std::align_val_t al) {
  return counted_alloc(size, static_cast<size_t>(al));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
