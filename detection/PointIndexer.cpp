#include "detection/PointIndexer.h"

#include <cstring>

PointIndexer::PointIndexer() : pointCount(0) {}

void PointIndexer::scan(const st_EDPointInfo* info) {
  // Native byte order; memcpy because the host promises no alignment.
  std::memcpy(info->userData, &pointCount, sizeof pointCount);
  ++pointCount;
}
