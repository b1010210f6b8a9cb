// The callbacks handed to the host's scans.
//
// `data` must be a PointScanner* (PolyScanner*) converted to void*, never a
// pointer to a concrete pass. The result is the host's error code: 0 for
// every element on the normal path. An exception from the pass never
// crosses into the host: it becomes the code a HostError carries (a host
// operation the pass called failed), EDERR_NOMEMORY (std::bad_alloc) or
// EDERR_BADARGS (anything else: the host has no code of its own for it),
// which stops the host's scan and comes back as its result.
#pragma once

#include "host/MeshEdit.h"

EDError PointScanFunc(void* data, const st_EDPointInfo* info);
EDError PolyScanFunc(void* data, const st_EDPolygonInfo* info);
