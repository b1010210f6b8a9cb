// PointIndexer: the first pass, which numbers the points of the edit.
//
// The host names points by opaque identities; every later pass addresses
// per-point data by a dense number instead. The indexer writes 0, 1, ...,
// n-1 into the 4-byte buffers of the points in the host's scan order.
// Readers accept a buffer's value only when it is below pointCount.
#pragma once

#include <cstdint>

#include "detection/PointScanner.h"

class PointIndexer : public PointScanner {
 public:
  PointIndexer();

  // Stores pointCount into the point's buffer (at least 4 bytes), then counts it.
  void scan(const st_EDPointInfo* info) override;

  uint32_t pointCount;  // points numbered so far; the index the next point gets
};
