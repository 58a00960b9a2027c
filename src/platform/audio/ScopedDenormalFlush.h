#pragma once

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zemtrio {

// While it lives, the calling thread's floating-point unit takes denormal inputs as zero and flushes denormal
// results to zero (DAZ and FTZ in x86-64's MXCSR); the destructor restores the thread's mode. Sound that decays
// into the denormal range otherwise costs many times more to mix. Elsewhere it does nothing. For the audio
// thread: noexcept, no system call.
class ScopedDenormalFlush {
public:
#if defined(__x86_64__)
  ScopedDenormalFlush() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | flushToZero | denormalsAreZero); }
  ~ScopedDenormalFlush() { _mm_setcsr(saved_); }
#else
  ScopedDenormalFlush() noexcept = default;
#endif
  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if defined(__x86_64__)
  static constexpr unsigned flushToZero = 0x8000;
  static constexpr unsigned denormalsAreZero = 0x0040;
  unsigned saved_;
#endif
};

} // namespace zemtrio
