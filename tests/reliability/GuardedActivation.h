// GuardedActivation: runs the module's activation on the stand-in host with
// a thin layer between the two that tells their code apart.
//
// The layer hands the module its own copy of the edit record, whose
// operations and scan callbacks forward to the host and back. Crossing into
// the host it opens an AllocationFaults::Section for the host, crossing back
// one for the plug-in, so that only the plug-in's allocations are tracked.
// It also catches any exception that tries to cross the boundary in either
// direction (which in the real host would be undefined behaviour), counts
// it and turns it into an error code; and on request it throws one into
// the plug-in from a host operation, to show that none comes back out.
//
// One guarded activation at a time, on one thread.
#pragma once

#include <cstdint>

#include "standin/Host.h"
#include "standin/Module.h"

class GuardedActivation {
 public:
  // Exceptions caught at the boundary during the last run().
  struct Crossings {
    uint64_t fromPlugin = 0;  // left the activation or a scan callback
    uint64_t fromHost = 0;    // left a host operation
  };

  // Host operations that can be made to throw.
  enum class Operation {
    none,
    begin,
    pointScan,
    polyScan,
    pointInfo,
    polyInfo,
    polyTag,
    polTag,
    done
  };

  // Makes the call-th call (1-based) of `operation` in the next run() throw
  // std::bad_alloc into the plug-in, as a host written in C++ might; the
  // call is not passed on. The polygon scans are counted together, in call
  // order. Operation::none: no call throws (the default).
  static void throwFromHost(Operation operation, uint64_t call);

  // Runs one activation of `module`'s server on `host`; resets throwFromHost.
  static standin::ActivationReport run(standin::Host& host, const standin::Module& module);
  static Crossings crossings();
};
