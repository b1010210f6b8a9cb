// prefetchRecord: a hint that a record of the stand-in host will be read
// soon, so that its cache line is on its way while other work runs.
//
// The plug-in's own hint (detection/Prefetch.h) lies in a folder the
// stand-in host does not include. Forced inline: GCC takes a function whose
// only effect is a prefetch for one that has no effect, and deletes its
// calls; in place, the prefetch instruction stays. A hint never faults,
// whatever the address, and changes no result; where the compiler offers
// no prefetch it is nothing at all. AUTOPARTS_STANDIN_INLINE forces the
// stand-in's short record functions inline the same way.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define AUTOPARTS_STANDIN_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define AUTOPARTS_STANDIN_INLINE __forceinline
#else
#define AUTOPARTS_STANDIN_INLINE inline
#endif

namespace standin {

AUTOPARTS_STANDIN_INLINE void prefetchRecord(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  static_cast<void>(address);
#endif
}

}  // namespace standin
