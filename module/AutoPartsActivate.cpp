#include "module/AutoPartsActivate.h"

#include <exception>
#include <new>

#include "detection/PointIndexer.h"
#include "detection/PolyPartAssigner.h"
#include "detection/PolyPartNamer.h"
#include "detection/PolyPointLister.h"
#include "detection/ScanFuncs.h"

namespace {

// The listing and assignment passes; the lister lives only for these two.
// Returns the first nonzero result of either scan, or EDERR_NONE.
EDError findParts(st_MeshEditOp* op, uint32_t pointCount) {
  PolyPointLister lister(pointCount, op);
  const EDError error =
      op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister), EDLAYER_FOREGROUND);
  if (error != EDERR_NONE) return error;
  PolyPartAssigner assigner(&lister);
  return op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&assigner),
                      EDLAYER_FOREGROUND);
  // The assigner is destroyed here, then the lister.
}

// Every pass in turn; a scan that ends with a nonzero result (the host's own
// failure or a pass's) is the last, and its result is the run's.
EDError runPasses(st_MeshEditOp* op) {
  // Number the points; points a failed scan never reached would hold no index.
  PointIndexer indexer;
  EDError error = op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer),
                                EDLAYER_FOREGROUND);
  if (error != EDERR_NONE) return error;
  // Number the parts; on failure no tag is written.
  error = findParts(op, indexer.pointCount);
  if (error != EDERR_NONE) return error;
  // Name them; a naming scan cut short leaves a half-named edit, to be discarded.
  PolyPartNamer namer(op);
  return op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&namer),
                      EDLAYER_FOREGROUND);
}

// The passes with whatever they, or the host's scans, throw as the host's
// code: memory that ran out anywhere is EDERR_NOMEMORY.
EDError runGuarded(st_MeshEditOp* op) {
  try {
    return runPasses(op);
  } catch (const std::bad_alloc&) {
    return EDERR_NOMEMORY;
  } catch (...) {
    return EDERR_BADARGS;
  }
}

// The host's begin(4, 4, user selection); null when it opened no edit or threw.
st_MeshEditOp* openEdit(MeshEditBegin begin) {
  try {
    return begin(4, 4, EDSELECT_USER);
  } catch (...) {
    return nullptr;
  }
}

// Ends the edit with `error`; false when done threw.
bool endEdit(st_MeshEditOp* op, EDError error) {
  try {
    op->done(op->state, error, EDDONE_CLEAR_SELECTION);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

extern "C" int AutoPartsActivate(int /*version*/, GlobalFunc* /*global*/, void* local,
                                 void* /*serverData*/) {
  // For "MeshDataEdit" the class's argument is the host's begin function.
  if (local == nullptr) return ACTIVATE_BAD_LOCAL;
  // The C++ runtime's per-thread exception state, which the Windows
  // runtime allocates on its first use on each thread (and aborts when it
  // cannot): made now, before a pass can find memory gone, so that throwing
  // std::bad_alloc then takes nothing but the runtime's reserve. The call is
  // pure to the compiler, hence the volatile that keeps it.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
  st_MeshEditOp* op = openEdit(reinterpret_cast<MeshEditBegin>(local));
  if (op == nullptr) return ACTIVATE_BAD_LOCAL;
  const EDError error = runGuarded(op);
  // A nonzero code tells the host to discard the edit.
  if (!endEdit(op, error)) return ACTIVATE_BAD_APPLICATION;
  return ACTIVATE_OK;
}
