// PolyScanner: the interface of every pass over the polygons of an edit.
// PolyScanFunc drives the lister, the assigner and the namer in turn
// through its one virtual call.
#pragma once

#include "detection/ScanPass.h"
#include "host/MeshEdit.h"

using PolyScanner = ScanPass<st_EDPolygonInfo>;
