#pragma once
// Flushes denormal floats to zero while a scope lasts and restores the
// previous floating-point control on leaving it. Filters and reverbs that
// decay towards silence otherwise spend many cycles on denormal numbers.

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace tonvel_runtime::engine {

class FlushDenormals {
 public:
#if defined(__x86_64__)
  // MXCSR bits FTZ (flush to zero, 0x8000) and DAZ (denormals are zero, 0x40).
  static constexpr unsigned kFlushBits = 0x8040;
  FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushBits); }
  ~FlushDenormals() { _mm_setcsr(saved_); }
#elif defined(__aarch64__)
  // FPCR bit FZ (flush to zero).
  static constexpr std::uint64_t kFlushBits = std::uint64_t{1} << 24;
  FlushDenormals() {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
    const std::uint64_t flushed = saved_ | kFlushBits;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(flushed));
  }
  ~FlushDenormals() { __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_)); }
#endif
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
#if defined(__x86_64__)
  unsigned saved_;
#elif defined(__aarch64__)
  std::uint64_t saved_ = 0;
#endif
};

}  // namespace tonvel_runtime::engine
