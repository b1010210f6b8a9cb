// AllocationCounter: what the loaded plug-in takes from the allocation operators.
//
// The plug-in's memory cost is the storage that its own code allocates during
// an activation, not what the stand-in host or the benchmark library allocate
// around it. This binary replaces every form of operator new and delete and
// exports them, so the dlopen'ed module's calls bind to them too. Each call is
// attributed by its return address: a call made from the module's code counts
// as the plug-in's, any other as the rest of the process's.
//
// Single-threaded: the counters are plain integers, read and reset by the one
// thread that runs the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

class AllocationCounter {
 public:
  // Bytes asked for in one size by the plug-in since the last reset.
  struct SizeCount {
    size_t size = 0;     // the requested size in bytes
    uint64_t calls = 0;  // allocations of exactly that size
  };
  static constexpr int maxSizes = 32;  // distinct sizes kept; the rest go to otherSizes

  struct Totals {
    uint64_t pluginCalls = 0;      // allocations made from the module's code
    uint64_t pluginBytes = 0;      // bytes those asked for
    uint64_t pluginFrees = 0;      // releases made from the module's code
    uint64_t pluginPeakLive = 0;   // most usable bytes the module held at once
    uint64_t otherCalls = 0;       // allocations made from anywhere else
    uint64_t otherBytes = 0;       // bytes those asked for
    SizeCount sizes[maxSizes];     // the module's allocations by size, first seen first
    int sizeCount = 0;             // entries of sizes in use
    uint64_t otherSizesBytes = 0;  // module bytes of sizes that did not fit in sizes
  };

  // Attributes from now on the calls made from the code of the loaded object
  // that contains `addressInside` (any function or datum of the module). False
  // with `*error` set when no loaded object contains it.
  static bool watchModule(const void* addressInside, std::string* error);

  // Starts a new count; the module's live bytes start again from 0.
  static void reset();
  // While `on`, the module's memory lies in transparent huge pages where
  // the system offers them: its blocks smaller than glibc maps on their own
  // are carved in order from one fresh block of `heapBytes` in huge pages
  // (given back all at once, when this is called again), and larger ones
  // are advised when they are allocated. Each call starts a fresh block.
  static void adviseHugePages(bool on, size_t heapBytes = 0);
  static const Totals& totals();
};

// The process's resident set now and at its peak since the last resetPeak, in
// bytes (0 when the kernel does not tell).
uint64_t residentBytes();
uint64_t peakResidentBytes();
void resetPeakResident();
// Minor page faults (first touches of fresh pages) of the process so far.
uint64_t minorFaults();
// What one first touch of a fresh 4 KiB page costs here, in ns: times the
// first write to each page of a fresh 64 MiB mapping (the median of three).
double firstTouchNsPerPage();

}  // namespace bench
