#include "detection/ScanFuncs.h"

#include <new>

#include "detection/HostError.h"
#include "detection/PointScanner.h"
#include "detection/PolyScanner.h"

namespace {

// One element of a scan, handed to the pass behind `data`; the pass's
// exception becomes the host's error code.
template <typename Info>
EDError scanOne(void* data, const Info* info) {
  try {
    static_cast<ScanPass<Info>*>(data)->scan(info);
  } catch (const HostError& error) {
    return error.code;
  } catch (const std::bad_alloc&) {
    return EDERR_NOMEMORY;
  } catch (...) {
    return EDERR_BADARGS;
  }
  return EDERR_NONE;
}

}  // namespace

EDError PointScanFunc(void* data, const st_EDPointInfo* info) {
  return scanOne(data, info);
}

EDError PolyScanFunc(void* data, const st_EDPolygonInfo* info) {
  return scanOne(data, info);
}
