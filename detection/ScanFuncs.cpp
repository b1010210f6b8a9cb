#include "detection/ScanFuncs.h"

#include <new>

#include "detection/PointScanner.h"
#include "detection/PolyScanner.h"

EDError PointScanFunc(void* data, const st_EDPointInfo* info) {
  try {
    static_cast<PointScanner*>(data)->scan(info);
  } catch (const std::bad_alloc&) {
    return EDERR_NOMEMORY;
  } catch (...) {
    return EDERR_BADARGS;
  }
  return EDERR_NONE;
}

EDError PolyScanFunc(void* data, const st_EDPolygonInfo* info) {
  try {
    static_cast<PolyScanner*>(data)->scan(info);
  } catch (const std::bad_alloc&) {
    return EDERR_NOMEMORY;
  } catch (...) {
    return EDERR_BADARGS;
  }
  return EDERR_NONE;
}
