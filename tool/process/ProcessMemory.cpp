#include "tool/process/ProcessMemory.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

// Whether a sanitizer's allocator stands in for glibc's (GCC and clang spell it apart).
#if defined(__SANITIZE_ADDRESS__)
#define AUTOPARTS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define AUTOPARTS_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace tool {

double ProcessMemory::peakMegabytes() {
#if defined(_WIN32)
  return 0;
#else
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

void ProcessMemory::shareOneArena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void ProcessMemory::releaseFree() {
  // Only glibc's own allocator may be trimmed: under a sanitizer, which
  // replaces malloc, glibc's arenas were never set up.
#if defined(__GLIBC__) && !defined(AUTOPARTS_SANITIZER_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace tool
