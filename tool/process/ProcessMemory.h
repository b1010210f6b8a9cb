// ProcessMemory: what the tool asks of the memory the process holds: its
// peak, for the timings, and the allocator's keeping of freed memory.
#pragma once

namespace tool {

class ProcessMemory {
 public:
  // The most memory the process has held so far, in megabytes (0 where unknown).
  static double peakMegabytes();
  // Gives the system back the free memory the allocator keeps, that of
  // every thread's arena too (glibc keeps what worker threads freed mapped;
  // elsewhere this does nothing).
  static void releaseFree();
  // Lets every thread allocate from one arena (glibc otherwise gives each
  // worker thread its own, whose freed memory stays with it, tens of
  // megabytes each on a large file); elsewhere this does nothing.
  static void shareOneArena();
};

}  // namespace tool
