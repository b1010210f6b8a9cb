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
  EDError error =
      op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister), EDLAYER_FOREGROUND);
  if (error != EDERR_NONE) return error;
  PolyPartAssigner assigner(&lister);
  error = op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&assigner),
                       EDLAYER_FOREGROUND);
  return error;
  // The assigner is destroyed here, then the lister.
}

EDError runPasses(st_MeshEditOp* op) {
  // Number the points.
  PointIndexer indexer;
  op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer), EDLAYER_FOREGROUND);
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
                      EDLAYER_FOREGROUND);
}

}  // namespace

extern "C" int AutoPartsActivate(int /*version*/, GlobalFunc* /*global*/, void* local,
                                 void* /*serverData*/) {
  // For "MeshDataEdit" the class's argument is the host's begin function.
  if (local == nullptr) return ACTIVATE_BAD_LOCAL;
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(4, 4, EDSELECT_USER);
  if (op == nullptr) return ACTIVATE_BAD_LOCAL;
  EDError error;
  try {
    error = runPasses(op);
  } catch (...) {
    error = EDERR_BADARGS;
  }
  // A nonzero code tells the host to discard the edit.
  op->done(op->state, error, EDDONE_CLEAR_SELECTION);
  return ACTIVATE_OK;
}
