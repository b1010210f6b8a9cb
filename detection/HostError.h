// HostError: what a pass throws when a host operation it called from inside
// a scan returned an error code, so that the scan stops at once and returns
// that code (ScanFuncs turns it into the callback's result). Thrown by value,
// caught by reference; it never leaves the scan callback.
#pragma once

#include "host/MeshEdit.h"

class HostError {
 public:
  explicit HostError(EDError code) : code(code) {}

  EDError code;  // the host's nonzero error code
};
