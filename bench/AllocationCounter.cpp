#include "bench/AllocationCounter.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bench {

namespace {

// Executable ranges of the watched module; empty until watchModule.
struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};
constexpr int maxRanges = 4;
CodeRange moduleCode[maxRanges];  // [begin, end) of each executable segment
int moduleRanges = 0;             // entries of moduleCode in use

AllocationCounter::Totals counts;  // since the last reset
uint64_t pluginLive = 0;           // usable bytes the module holds now

bool fromModule(const void* returnAddress) {
  const auto address = reinterpret_cast<uintptr_t>(returnAddress);
  for (int r = 0; r < moduleRanges; ++r) {
    if (address >= moduleCode[r].begin && address < moduleCode[r].end) return true;
  }
  return false;
}

void noteSize(size_t size) {
  for (int s = 0; s < counts.sizeCount; ++s) {
    if (counts.sizes[s].size == size) {
      ++counts.sizes[s].calls;
      return;
    }
  }
  if (counts.sizeCount < AllocationCounter::maxSizes) {
    counts.sizes[counts.sizeCount].size = size;
    counts.sizes[counts.sizeCount].calls = 1;
    ++counts.sizeCount;
    return;
  }
  counts.otherSizesBytes += size;
}

void* allocate(size_t size, const void* caller) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  if (fromModule(caller)) {
    ++counts.pluginCalls;
    counts.pluginBytes += size;
    noteSize(size);
    pluginLive += malloc_usable_size(block);
    if (pluginLive > counts.pluginPeakLive) counts.pluginPeakLive = pluginLive;
  } else {
    ++counts.otherCalls;
    counts.otherBytes += size;
  }
  return block;
}

void release(void* block, const void* caller) {
  if (block == nullptr) return;
  if (fromModule(caller)) {
    ++counts.pluginFrees;
    const size_t usable = malloc_usable_size(block);
    pluginLive = pluginLive > usable ? pluginLive - usable : 0;
  }
  std::free(block);
}

struct Search {
  const void* address;  // what the module must contain
  int ranges;           // executable segments found
  CodeRange found[maxRanges];
};

int findObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const auto address = reinterpret_cast<uintptr_t>(search->address);
  // Is the address inside one of this object's loaded segments?
  bool contains = false;
  for (int h = 0; h < info->dlpi_phnum; ++h) {
    const ElfW(Phdr)& header = info->dlpi_phdr[h];
    if (header.p_type != PT_LOAD) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    if (address >= begin && address < begin + header.p_memsz) contains = true;
  }
  if (!contains) return 0;
  // Keep its executable segments.
  for (int h = 0; h < info->dlpi_phnum && search->ranges < maxRanges; ++h) {
    const ElfW(Phdr)& header = info->dlpi_phdr[h];
    if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    search->found[search->ranges++] = CodeRange{begin, begin + header.p_memsz};
  }
  return 1;
}

uint64_t statusField(const char* name) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  uint64_t kib = 0;
  const size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
      kib = std::strtoull(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kib * 1024;
}

}  // namespace

bool AllocationCounter::watchModule(const void* addressInside, std::string* error) {
  Search search{addressInside, 0, {}};
  dl_iterate_phdr(findObject, &search);
  if (search.ranges == 0) {
    *error = "no loaded object holds the module's code";
    return false;
  }
  for (int r = 0; r < search.ranges; ++r) moduleCode[r] = search.found[r];
  moduleRanges = search.ranges;
  return true;
}

void AllocationCounter::reset() {
  counts = Totals{};
  pluginLive = 0;
}

const AllocationCounter::Totals& AllocationCounter::totals() {
  return counts;
}

uint64_t residentBytes() {
  return statusField("VmRSS");
}

uint64_t peakResidentBytes() {
  return statusField("VmHWM");
}

void resetPeakResident() {
  // Writing 5 to clear_refs sets the peak back to the current resident set.
  FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return;
  std::fputs("5", refs);
  std::fclose(refs);
}

uint64_t minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_minflt);
}

double firstTouchNsPerPage() {
  constexpr size_t bytes = size_t{64} << 20;
  constexpr size_t page = 4096;
  double times[3];
  for (double& time : times) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return 0;
    auto* bytesAt = static_cast<volatile unsigned char*>(mapped);
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < bytes; at += page) bytesAt[at] = 1;
    time =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    munmap(mapped, bytes);
  }
  std::sort(times, times + 3);
  return times[1] / (bytes / page);
}

}  // namespace bench

// The replaced allocation operators. Each passes its caller's return address
// on, so that the module's own calls can be told apart from the rest.
#define BENCH_CALLER __builtin_return_address(0)

void* operator new(size_t size) {
  void* block = bench::allocate(size, BENCH_CALLER);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) {
  void* block = bench::allocate(size, BENCH_CALLER);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return bench::allocate(size, BENCH_CALLER);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return bench::allocate(size, BENCH_CALLER);
}
void operator delete(void* block) noexcept {
  bench::release(block, BENCH_CALLER);
}
void operator delete[](void* block) noexcept {
  bench::release(block, BENCH_CALLER);
}
void operator delete(void* block, size_t) noexcept {
  bench::release(block, BENCH_CALLER);
}
void operator delete[](void* block, size_t) noexcept {
  bench::release(block, BENCH_CALLER);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  bench::release(block, BENCH_CALLER);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  bench::release(block, BENCH_CALLER);
}
