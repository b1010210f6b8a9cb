#include "module/AutoPartsActivate.h"

#include <new>

#include "detection/PointIndexer.h"
#include "detection/PolyPartAssigner.h"
#include "detection/PolyPartNamer.h"
#include "detection/PolyPointLister.h"
#include "detection/ScanFuncs.h"

namespace {

// The listing and assignment passes; the lister lives only for these two.
// Returns the first failure of either scan (memory ran out) or EDERR_NONE.
EDError findParts(st_MeshEditOp* op, uint32_t pointCount) {
  PolyPointLister lister(pointCount, op);
  EDError error = op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister),
                               EDLAYERS_FOREGROUND);
  if (error != EDERR_NONE) return error;
  PolyPartAssigner assigner(&lister);
  error = op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&assigner),
                       EDLAYERS_FOREGROUND);
  return error;
  // The assigner is destroyed here, then the lister.
}

EDError runPasses(st_MeshEditOp* op) {
  // Number the points.
  PointIndexer indexer;
  op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer),
                EDLAYERS_FOREGROUND);
  // Number the parts; on failure no tag is written.
  EDError error;
  try {
    error = findParts(op, indexer.pointCount);
  } catch (const std::bad_alloc&) {
    error = EDERR_NOMEMORY;
  }
  if (error != EDERR_NONE) return error;
  // Name them; a naming scan cut short leaves a half-named edit, to be discarded.
  PolyPartNamer namer(op);
  return op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&namer),
                      EDLAYERS_FOREGROUND);
}

}  // namespace

extern "C" int32_t AutoPartsActivate(int32_t /*version*/, GlobalFunc /*global*/,
                                     MeshEditBegin begin, void* /*serverData*/) {
  st_MeshEditOp* op = begin(4, 4, EDSELM_USER);
  if (op == nullptr) return EDERR_FAILED;
  EDError error;
  try {
    error = runPasses(op);
  } catch (...) {
    error = EDERR_FAILED;
  }
  // A nonzero code tells the host to discard the edit.
  op->done(op->state, error, EDSELM_USER);
  return 0;
}
