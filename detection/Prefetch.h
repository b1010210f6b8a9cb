// prefetchForReading: a hint that the memory at an address will be read
// soon, so that its cache line is on its way while other work runs.
//
// The flood walks lists whose elements and polygon slots lie wherever the
// pools put them when the listing pass ran, each a likely cache miss; a
// hint issued one element ahead overlaps that miss with the work on the
// current one. A hint never faults, whatever the address (null included),
// reads nothing the caller sees and changes no result: where the compiler
// offers no prefetch it is nothing at all. Forced inline: GCC takes a
// function whose only effect is a prefetch for one without effects and
// deletes its calls, prefetch and all; in place, the instruction stays.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define AUTOPARTS_PREFETCH_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define AUTOPARTS_PREFETCH_INLINE __forceinline
#else
#define AUTOPARTS_PREFETCH_INLINE inline
#endif

AUTOPARTS_PREFETCH_INLINE void prefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  static_cast<void>(address);
#endif
}
