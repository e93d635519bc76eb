#pragma once
// Reserving large sample and byte buffers. A codec's output or decoded
// channels of a long file run to hundreds of megabytes, and touching such a
// buffer 4 KiB page by page costs more than coding into it; asking the
// kernel for transparent huge pages on it removes most of those faults. The
// request is advice only: where it is refused, nothing changes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonvel_render {

template <class T>
void reserve_large(std::vector<T>& v, size_t count) {
  v.reserve(count);
  // Below a few huge pages the advice is not worth a system call.
  constexpr size_t kAdviseFrom = size_t{8} << 20;
  const size_t bytes = v.capacity() * sizeof(T);
  if (bytes < kAdviseFrom) return;
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(v.data());
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t last = (begin + bytes) / page * page;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tonvel_render
