// prefetchForReading: a hint that the memory at an address will be read
// soon, so that its cache line is on its way while other work runs.
//
// The flood walks lists whose elements and polygon slots lie wherever the
// pools put them when the listing pass ran, each a likely cache miss; a
// hint issued one element ahead overlaps that miss with the work on the
// current one. A hint never faults, whatever the address (null included),
// reads nothing the caller sees and changes no result: where the compiler
// offers no prefetch it is nothing at all.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

inline void prefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  static_cast<void>(address);
#endif
}
