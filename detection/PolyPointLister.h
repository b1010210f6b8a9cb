// PolyPointLister: the second pass, which lists the polygons of every point.
//
// The flood of PolyPartAssigner walks from a polygon to its points and from
// a point to the polygons that use it. The host can answer only the first
// question, so this pass records the second: for every point index, the
// polygons that name it, in the order of the polygon scan. Each listing
// takes one polygon slot and one list element from the lister's two pools;
// nothing is released before the lister is destroyed. The pass also sets
// each polygon's 4-byte buffer to 0 ("not numbered yet"), which the
// assignment pass needs and the host does not promise at begin.
//
// Needs: the edit's points numbered by PointIndexer; an `op` whose pointInfo
// gives a record for every point of a scanned polygon. Positions whose
// buffer does not hold an index below pointCount are passed over.
#pragma once

#include <cstdint>

#include "containers/MultiAllocator.h"
#include "containers/mdlister.h"
#include "detection/PolyScanner.h"

class PolyPointLister final : public PolyScanner {
 public:
  // Per-point record, indexed by point index.
  class PointInfo {
   public:
    PointInfo();

    // Lists the polygon of `info` once more under this point, in storage
    // taken from `lister`'s pools (defined below, so that the listing loop
    // compiles it in place). May throw std::bad_alloc; the list is then
    // unchanged.
    void addPoly(const st_EDPolygonInfo* info, PolyPointLister* lister);

    mdlister<st_GCorePolygon*, 4096>
        polys;     // one element per listing, in scan order; data -> a polyPool slot
    bool stacked;  // false until PolyPartAssigner pushes this point
  };

  // Allocates pointCount empty records (an array even for 0). May throw
  // std::bad_alloc, leaving nothing behind.
  PolyPointLister(uint32_t pointCount, st_MeshEditOp* op);
  ~PolyPointLister();

  PolyPointLister(const PolyPointLister&) = delete;
  PolyPointLister& operator=(const PolyPointLister&) = delete;

  // Clears the polygon's buffer (at least 4 bytes), then lists the polygon
  // under each of its points that holds a valid index.
  void scan(const st_EDPolygonInfo* info) override;

  MultiAllocator<dlisterel<st_GCorePolygon*>, 4096> elemPool;  // elements of every `polys` list
  MultiAllocator<st_GCorePolygon*, 4096> polyPool;             // one polygon identity per listing
  uint32_t pointCount;                                         // number of records in pointInfos
  PointInfo* pointInfos;  // owned array of pointCount records; never null
  st_MeshEditOp* op;      // the host's edit; not owned
};

inline void PolyPointLister::PointInfo::addPoly(const st_EDPolygonInfo* info,
                                                PolyPointLister* lister) {
  // A slot of its own holds the polygon's identity; the element points at it.
  st_GCorePolygon** slot = lister->polyPool.alloc();
  *slot = info->pol;
  polys.add(slot, &lister->elemPool);
}
