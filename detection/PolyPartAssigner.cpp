#include "detection/PolyPartAssigner.h"

#include <cassert>
#include <cstring>

#include "detection/Prefetch.h"

PolyPartAssigner::PolyPartAssigner(PolyPointLister* lister)
    : lister(lister), partCount(0), op(lister->op), stack(nullptr), stackCapacity(0), stackTop(0) {}

PolyPartAssigner::~PolyPartAssigner() {
  delete[] stack;
}

void PolyPartAssigner::putStack(unsigned int index) {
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

void PolyPartAssigner::assignPart(st_GCorePolygon* polygon, unsigned int part) {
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

void PolyPartAssigner::processPoint(unsigned int index, unsigned int part) {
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

void PolyPartAssigner::scan(const st_EDPolygonInfo* info) {
  uint32_t number;
  std::memcpy(&number, info->userData, sizeof number);
  if (number != 0) return;
  ++partCount;
  assignPart(info->pol, partCount);
  // Flood: the last pushed point first, until the part is whole.
  while (stackTop != 0) {
    --stackTop;
    processPoint(stack[stackTop], partCount);
  }
}
