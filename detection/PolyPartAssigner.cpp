#include "detection/PolyPartAssigner.h"

#include <cstring>

PolyPartAssigner::PolyPartAssigner(PolyPointLister* lister)
    : lister(lister), partCount(0), op(lister->op), stack(nullptr), stackCapacity(0), stackTop(0) {}

PolyPartAssigner::~PolyPartAssigner() {
  delete[] stack;
}

// The flood's steps compiled into this loop, each call included (GCC keeps
// assignPart apart otherwise, as it has two callers).
#if defined(__GNUC__) || defined(__clang__)
__attribute__((flatten))
#endif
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
