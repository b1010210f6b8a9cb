#include "bench/AllocationCounter.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "standin/HugePages.h"
#include "standin/RecordBlock.h"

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
bool hugeAdvice = false;           // the module's memory is advised for huge pages

// While hugeAdvice: the module's small blocks, carved in order from one
// block of huge pages, each behind a 16-byte header that holds its size.
standin::RecordBlock hugeHeap;
char* hugeNext = nullptr;  // the next free byte of hugeHeap
constexpr size_t hugeHeader = 16;
constexpr size_t mappedBlock = 128 * 1024;  // glibc maps blocks this large on their own

bool inHugeHeap(const void* block) {
  const auto* at = static_cast<const char*>(block);
  const auto* begin = static_cast<const char*>(hugeHeap.data());
  return begin != nullptr && at >= begin && at < begin + hugeHeap.size();
}

// A block of the huge heap, or null when it is full.
void* carve(size_t size) {
  const size_t need = hugeHeader + ((size + 15) & ~size_t{15});
  char* const end = static_cast<char*>(hugeHeap.data()) + hugeHeap.size();
  if (hugeNext == nullptr || static_cast<size_t>(end - hugeNext) < need) return nullptr;
  std::memcpy(hugeNext, &size, sizeof size);
  void* block = hugeNext + hugeHeader;
  hugeNext += need;
  return block;
}

size_t usableSize(void* block) {
  if (!inHugeHeap(block)) return malloc_usable_size(block);
  size_t size = 0;
  std::memcpy(&size, static_cast<char*>(block) - hugeHeader, sizeof size);
  return size;
}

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

// A block for the module: from the huge heap while it is in use, else from malloc.
void* moduleBlock(size_t size) {
  if (hugeAdvice && size < mappedBlock) {
    if (void* block = carve(size)) return block;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  // A mapped block gets its own advice.
  if (block != nullptr && hugeAdvice) standin::adviseHugePages(block, size);
  return block;
}

void* allocate(size_t size, const void* caller) {
  if (!fromModule(caller)) {
    ++counts.otherCalls;
    counts.otherBytes += size;
    return std::malloc(size == 0 ? 1 : size);
  }
  void* block = moduleBlock(size);
  if (block == nullptr) return nullptr;
  ++counts.pluginCalls;
  counts.pluginBytes += size;
  noteSize(size);
  pluginLive += usableSize(block);
  if (pluginLive > counts.pluginPeakLive) counts.pluginPeakLive = pluginLive;
  return block;
}

void release(void* block, const void* caller) {
  if (block == nullptr) return;
  if (fromModule(caller)) {
    ++counts.pluginFrees;
    const size_t usable = usableSize(block);
    pluginLive = pluginLive > usable ? pluginLive - usable : 0;
  }
  // The huge heap's blocks go back all at once, when it is dropped.
  if (!inHugeHeap(block)) std::free(block);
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

void AllocationCounter::adviseHugePages(bool on, size_t heapBytes) {
  // A fresh heap each time, so that every page of it is touched first by the run.
  hugeAdvice = false;
  hugeHeap = standin::RecordBlock();
  hugeNext = nullptr;
  if (!on) return;
  hugeHeap = standin::RecordBlock(heapBytes, true);
  hugeNext = static_cast<char*>(hugeHeap.data());
  hugeAdvice = true;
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
#define AUTOPARTS_BENCH_CALLER __builtin_return_address(0)

void* operator new(size_t size) {
  void* block = bench::allocate(size, AUTOPARTS_BENCH_CALLER);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) {
  void* block = bench::allocate(size, AUTOPARTS_BENCH_CALLER);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return bench::allocate(size, AUTOPARTS_BENCH_CALLER);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return bench::allocate(size, AUTOPARTS_BENCH_CALLER);
}
void operator delete(void* block) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
void operator delete[](void* block) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
void operator delete(void* block, size_t) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
void operator delete[](void* block, size_t) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  bench::release(block, AUTOPARTS_BENCH_CALLER);
}
