#include "detection/PolyPointLister.h"

#include <cstring>

PolyPointLister::PointInfo::PointInfo() : stacked(false) {}

PolyPointLister::PolyPointLister(uint32_t pointCount, st_MeshEditOp* op)
    : pointCount(pointCount), pointInfos(nullptr), op(op) {
  pointInfos = new PointInfo[pointCount];
}

PolyPointLister::~PolyPointLister() {
  // The records go first (their lists only detach), then the pools' frames.
  delete[] pointInfos;
  polyPool.kill();
  elemPool.kill();
}

void PolyPointLister::scan(const st_EDPolygonInfo* info) {
  // The host does not promise buffers that read 0 at begin; the assigner needs them so.
  const uint32_t unnumbered = 0;
  std::memcpy(info->userData, &unnumbered, sizeof unnumbered);
  for (int32_t i = 0; i < info->numPnts; ++i) {
    // Each position costs one lookup of the point's index.
    const st_EDPointInfo* point = op->pointInfo(op->state, info->points[i]);
    uint32_t index;
    std::memcpy(&index, point->userData, sizeof index);
    if (index >= pointCount) continue;
    pointInfos[index].addPoly(info, this);
  }
}
