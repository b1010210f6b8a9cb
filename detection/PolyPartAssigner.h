// PolyPartAssigner: the third pass, which numbers the connected parts.
//
// Two polygons are in one part when they use a common point, directly or
// through a chain of polygons that do. The first polygon of each part in
// the host's scan order starts the next part number (1, 2, ...), and a
// depth-first flood over points, on an explicit stack rather than the call
// stack, carries it to the whole part before the scan moves on. The number
// goes into the polygon's 4-byte buffer; 0 means "not numbered yet".
//
// Needs: a filled PolyPointLister that outlives this object, and polygon
// buffers that read 0 when the pass starts (the listing pass clears them).
#pragma once

#include <cstdint>

#include "detection/PolyPointLister.h"
#include "detection/PolyScanner.h"

class PolyPartAssigner final : public PolyScanner {
 public:
  explicit PolyPartAssigner(PolyPointLister* lister);
  ~PolyPartAssigner();

  PolyPartAssigner(const PolyPartAssigner&) = delete;
  PolyPartAssigner& operator=(const PolyPartAssigner&) = delete;

  // Starts and floods a new part unless the polygon is numbered already.
  // May throw std::bad_alloc while the stack grows.
  void scan(const st_EDPolygonInfo* info) override;

  // Pushes a point index below pointCount that is not stacked yet; grows
  // the stack first when it is full, whether or not the index goes on.
  void putStack(unsigned int index);
  // Numbers an unnumbered polygon and pushes its points.
  void assignPart(st_GCorePolygon* polygon, unsigned int part);
  // Numbers every polygon that uses the point; index must be below pointCount.
  void processPoint(unsigned int index, unsigned int part);

  PolyPointLister* lister;  // per-point lists and stacked flags; not owned
  uint32_t partCount;       // parts started so far = part being flooded
  st_MeshEditOp* op;        // lister->op; not owned
  uint32_t* stack;          // owned array of stackCapacity point indices; null until first push
  uint32_t stackCapacity;   // entries in `stack`: 0, then 256, 512, ...
  uint32_t stackTop;        // entries in use, <= stackCapacity; 0 between scans
};
