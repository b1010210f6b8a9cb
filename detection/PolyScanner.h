// PolyScanner: the interface of every pass over the polygons of an edit.
//
// PolyScanFunc drives the lister, the assigner and the namer in turn
// through this one virtual call. No data, no virtual destructor: passes are
// locals destroyed through their own class, never through this interface.
#pragma once

#include "host/MeshEdit.h"

class PolyScanner {
 public:
  // One polygon of the host's scan; `info` is the host's and valid for this call only.
  virtual void scan(const st_EDPolygonInfo* info) = 0;

 protected:
  PolyScanner() = default;
  PolyScanner(const PolyScanner&) = default;
  PolyScanner& operator=(const PolyScanner&) = default;
  ~PolyScanner() = default;
};
