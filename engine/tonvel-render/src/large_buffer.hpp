#pragma once
// Reserving large sample and byte buffers. A codec's output or decoded
// channels of a long file run to hundreds of megabytes, and touching such a
// buffer 4 KiB page by page costs more than coding into it; asking the
// kernel for transparent huge pages on it removes most of those faults, and
// having the pages provided a step ahead of a buffer being filled removes
// the rest. The requests are advice only: where one is refused, nothing
// changes.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace tonvel_render {

// A reservation the system refuses (an announced length larger than its
// memory) is not an error: the vector then grows as it fills, as far as
// its contents really go.
template <class T>
void reserve_large(std::vector<T>& v, size_t count) {
  try {
    v.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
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

// Provides the pages of a large buffer being filled in order a step ahead
// of its end, in one call per step, instead of at a fault each as it fills:
// that costs the kernel less, on a virtual machine several times less.
// What is provided never runs more than a step past what is filled, so a
// reservation that is only an estimate (a stream's announced length) costs
// no more memory than before. Call it before each piece is appended.
class PagesAhead {
 public:
  template <class T>
  void keep_ahead(const std::vector<T>& v) {
    const size_t reserved_bytes = v.capacity() * sizeof(T);
    if (reserved_bytes < kProvideFrom) return;
    const auto begin = reinterpret_cast<uintptr_t>(v.data());
    if (begin != begin_) {
      // A new buffer: nothing of it provided yet.
      begin_ = begin;
      provided_ = round_up(begin);
    }
    const uintptr_t filled = begin + v.size() * sizeof(T);
    if (filled + kStep / 2 <= provided_) return;
    const uintptr_t end = round_down(begin + reserved_bytes);
    const uintptr_t to = std::min(end, std::max(provided_, round_up(filled)) + kStep);
    if (to <= provided_) return;
    ::madvise(reinterpret_cast<void*>(provided_), to - provided_, MADV_POPULATE_WRITE);
    provided_ = to;
  }

 private:
  // Buffers below a few huge pages are left to fault.
  static constexpr size_t kProvideFrom = size_t{8} << 20;
  static constexpr uintptr_t kStep = uintptr_t{16} << 20;

  static uintptr_t page() { return static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)); }
  static uintptr_t round_up(uintptr_t at) { return (at + page() - 1) / page() * page(); }
  static uintptr_t round_down(uintptr_t at) { return at / page() * page(); }

  uintptr_t begin_ = 0;
  uintptr_t provided_ = 0;
};

}  // namespace tonvel_render
