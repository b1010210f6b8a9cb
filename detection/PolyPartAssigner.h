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

#include <cassert>
#include <cstdint>
#include <cstring>

#include "detection/PolyPointLister.h"
#include "detection/PolyScanner.h"
#include "detection/Prefetch.h"

class PolyPartAssigner final : public PolyScanner {
 public:
  explicit PolyPartAssigner(PolyPointLister* lister);
  ~PolyPartAssigner();

  PolyPartAssigner(const PolyPartAssigner&) = delete;
  PolyPartAssigner& operator=(const PolyPartAssigner&) = delete;

  // Starts and floods a new part unless the polygon is numbered already.
  // May throw std::bad_alloc while the stack grows.
  void scan(const st_EDPolygonInfo* info) override;

  // The flood's steps, defined below so that the flood's loop compiles them
  // in place. Pushes a point index below pointCount that is not stacked
  // yet; grows the stack first when it is full, whether or not the index
  // goes on.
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

inline void PolyPartAssigner::putStack(unsigned int index) {
  if (index >= lister->pointCount) return;
  // A full stack doubles (the first array holds 256) before the stacked test.
  if (stackTop + 1 > stackCapacity) {
    const uint32_t capacity = stackCapacity == 0 ? 128 : stackCapacity;
    uint32_t* grown = new uint32_t[2 * static_cast<size_t>(capacity)];
    if (stackTop > 0) std::memcpy(grown, stack, stackTop * sizeof *stack);
    delete[] stack;
    stack = grown;
    stackCapacity = 2 * capacity;
  }
  PolyPointLister::PointInfo& point = lister->pointInfos[index];
  if (point.stacked) return;
  point.stacked = true;
  stack[stackTop] = index;
  ++stackTop;
}

inline void PolyPartAssigner::assignPart(st_GCorePolygon* polygon, unsigned int part) {
  const st_EDPolygonInfo* info = op->polyInfo(op->state, polygon);
  uint32_t number;
  std::memcpy(&number, info->userData, sizeof number);
  if (number != 0) return;
  // Number first, so that any later meeting of this polygon stops at once.
  std::memcpy(info->userData, &part, sizeof part);
  const int32_t count = info->numPnts;
  for (int32_t i = 0; i < count; ++i) {
    const st_EDPointInfo* point = op->pointInfo(op->state, info->points[i]);
    uint32_t index;
    std::memcpy(&index, point->userData, sizeof index);
    putStack(index);
  }
}

inline void PolyPartAssigner::processPoint(unsigned int index, unsigned int part) {
  assert(index < lister->pointCount && "only stacked indices reach processPoint");
  const dlisterel<st_GCorePolygon*>* element = lister->pointInfos[index].polys.head;
  while (element != nullptr) {
    // While this polygon is numbered: the next slot, and the element after the
    // next (the next one was fetched a step ago, so reading it is cheap).
    const dlisterel<st_GCorePolygon*>* next = element->next;
    if (next != nullptr) {
      prefetchForReading(next->next);
      prefetchForReading(next->data);
    }
    assignPart(*element->data, part);
    element = next;
  }
}
