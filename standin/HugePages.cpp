#include "standin/HugePages.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace standin {

bool hugePagesOffered() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The setting names the chosen mode in brackets: [always], [madvise] or [never].
  FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (setting == nullptr) return false;
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, setting) != nullptr;
  std::fclose(setting);
  return read && std::strstr(line, "[never]") == nullptr;
#else
  return false;
#endif
}

bool adviseHugePages(void* begin, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // madvise takes whole pages: the range widened to the 4 KiB pages it touches.
  constexpr uintptr_t page = 4096;
  const auto first = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes + page - 1) & ~(page - 1);
  if (bytes == 0 || end <= first) return false;
  return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
#else
  static_cast<void>(begin);
  static_cast<void>(bytes);
  return false;
#endif
}

}  // namespace standin
