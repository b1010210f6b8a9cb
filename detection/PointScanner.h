// PointScanner: the interface of every pass over the points of an edit.
//
// The host's point scan calls a plain function per point; PointScanFunc
// turns that call into scan() on whatever pass is behind the data pointer.
// No data, no virtual destructor: passes are locals destroyed through their
// own class, never through this interface.
#pragma once

#include "host/MeshEdit.h"

class PointScanner {
 public:
  // One point of the host's scan; `info` is the host's and valid for this call only.
  virtual void scan(const st_EDPointInfo* info) = 0;

 protected:
  PointScanner() = default;
  PointScanner(const PointScanner&) = default;
  PointScanner& operator=(const PointScanner&) = default;
  ~PointScanner() = default;
};
