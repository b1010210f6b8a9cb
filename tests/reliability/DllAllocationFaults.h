// DllAllocationFaults: fails a loaded Windows DLL's own allocations from
// the N-th on.
//
// A Windows DLL carries its C++ runtime and takes its memory from the C
// runtime's malloc, calloc and realloc, which it imports from msvcrt.dll;
// the executable's operators never serve it, so AllocationFaults cannot
// reach it. This points those imports of one loaded DLL (its import address
// table) at counting stand-ins instead: while armed, the failFrom-th request
// and every one after it return null, the way memory that has run out
// answers. Only the DLL's own calls go through them; the stand-in host's
// and the test's allocations do not.
//
// One DLL at a time, one thread; blocks the DLL allocated before arming
// are not tracked.
#pragma once

#include <cstdint>
#include <string>

class DllAllocationFaults {
 public:
  static constexpr int capacity = 4096;

  // What the stand-ins saw while armed.
  struct Summary {
    uint64_t requests = 0;    // malloc, calloc and realloc calls, failed ones included
    uint64_t failures = 0;    // requests answered with null
    int alive = 0;            // blocks handed out and not yet freed
    bool overflowed = false;  // more than `capacity` blocks were alive at once
  };

  // Points the allocation imports of the DLL that holds `code` (any address
  // inside it) at the stand-ins. False, with `error` saying why, when it
  // imports none of them or its table cannot be written.
  static bool hook(const void* code, std::string* error);
  // Points them back at msvcrt.dll's.
  static void unhook();

  // Starts counting; requests from the failFrom-th on (1-based) fail, none
  // when failFrom is 0.
  static void arm(uint64_t failFrom);
  // Stops failing and counting.
  static Summary disarm();
};
