#pragma once
// An allocator for containers whose data must start on an `Align`-byte
// boundary (a cache line, a vector register), so that rows laid out on
// such boundaries inside the data stay on them.

#include <cstddef>
#include <new>

namespace tonvel_dsp::core {

template <class T, std::size_t Align>
struct AlignedAllocator {
  static_assert(Align >= alignof(T) && (Align & (Align - 1)) == 0);
  using value_type = T;

  template <class U>
  struct rebind {
    using other = AlignedAllocator<U, Align>;
  };

  AlignedAllocator() = default;
  template <class U>
  AlignedAllocator(const AlignedAllocator<U, Align>&) {}

  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{Align}));
  }
  // The unsized form: clang offers the sized one only with
  // -fsized-deallocation.
  void deallocate(T* p, std::size_t /*n*/) { ::operator delete(p, std::align_val_t{Align}); }

  template <class U>
  bool operator==(const AlignedAllocator<U, Align>&) const {
    return true;
  }
};

}  // namespace tonvel_dsp::core
