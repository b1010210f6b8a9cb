// AllocationFaults: the reliability test binary's global operators new and
// delete, which count what the plug-in allocates and fail the k-th request.
//
// The plug-in takes all its memory from the global operators, and the loaded
// module binds them dynamically, so the replacements in this executable
// (AllocationFaults.cpp; the executable exports them) serve the module too.
// The stand-in host shares the same operators, yet its allocations are not
// the plug-in's: a Section marks whose code runs, and only allocations made
// while the plug-in's code runs are tracked, numbered and made to fail.
//
// Tracking covers one activation at a time on one thread; at most
// `capacity` tracked blocks may be alive at once (more is reported as an
// overflow). Outside tracking the operators only forward to malloc/free.
#pragma once

#include <cstddef>
#include <cstdint>

class AllocationFaults {
 public:
  static constexpr int capacity = 1024;

  // What tracking saw since start().
  struct Summary {
    uint64_t allocations = 0;  // tracked blocks handed out
    uint64_t releases = 0;     // tracked blocks released
    uint64_t failures = 0;     // requests made to fail
    uint64_t strays = 0;       // plug-in releases of a block it does not hold (twice, foreign)
    uint64_t mismatches = 0;   // array blocks released as objects or the other way round
    int alive = 0;             // tracked blocks not yet released
    size_t largest = 0;        // largest tracked request, in bytes
    bool overflowed = false;   // more than `capacity` blocks were alive at once
  };

  // Starts tracking with every count at 0. The failAt-th tracked request
  // (1-based) fails: std::bad_alloc, or null for the nothrow forms; 0 fails
  // none. Tracking begins outside any Section: nothing counts until one for
  // the plug-in opens.
  static void start(uint64_t failAt);
  // Ends tracking; blocks still alive stay in the summary.
  static Summary stop();

  // Marks the code that runs while it lives as the plug-in's (true) or the
  // host's (false); restores the previous mark on destruction. Nests.
  class Section {
   public:
    explicit Section(bool plugin);
    ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

   private:
    bool previous_;  // the mark to restore
  };
};
