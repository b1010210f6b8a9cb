// prefetchRecord: a hint that the memory at an address will be read soon.
//
// Forced inline: GCC takes a function whose only effect is a prefetch for
// one that has no effect, and deletes its calls; in place, the prefetch
// instruction stays. A hint never faults, whatever the address, and changes
// no result; where the compiler offers no prefetch it is nothing at all.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define STANDIN_FORCE_INLINE inline __attribute__((always_inline))
#else
#define STANDIN_FORCE_INLINE inline
#endif

namespace standin {

STANDIN_FORCE_INLINE void prefetchRecord(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#else
  static_cast<void>(address);
#endif
}

}  // namespace standin
