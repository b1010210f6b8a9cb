// FailingHost: runs the module's activation on the stand-in host as a host
// that fails would show it, through a thin layer that hands the module its
// own copy of the edit record.
//
// The layer can make one of the host's scans fail part-way, the way a host
// reports its own failure (the scan stops after some elements and returns
// its code, the elements it never reached untouched); refuse one polTag call
// with a code (the tag is not set); and open the edit with polygon buffers
// that hold other bytes than 0, which a host need not clear. Filling the
// buffers takes a polygon scan of the layer's own before the module's, so
// that the report then lists one scan more, first.
//
// One run at a time, on one thread.
#pragma once

#include <cstdint>

#include "standin/Host.h"
#include "standin/Module.h"

class FailingHost {
 public:
  // The failures of one run; the defaults fail nothing.
  struct Faults {
    // The module's scan that fails, in call order: 0 the point scan, 1 to 3
    // the polygon scans; -1 none. It visits `scanVisits` elements, then
    // stops with `scanError`.
    int failingScan = -1;
    uint64_t scanVisits = 0;
    EDError scanError = EDERR_NONE;
    // The polTag call (1-based) refused with `tagError`; 0: none.
    uint64_t refusedTag = 0;
    EDError tagError = EDERR_NONE;
    // Polygon buffers hold bytes other than 0 when the module's scans begin.
    bool dirtyPolygonBuffers = false;
  };

  // What the layer fills dirty buffers with, per polygon in scan order.
  static uint32_t dirtyValue(uint64_t polygon);

  // One activation of `module`'s server on `host` with `faults`.
  static standin::ActivationReport run(standin::Host& host, const standin::Module& module,
                                       const Faults& faults);
};
