// PointScanner: the interface of every pass over the points of an edit
// (the point indexer); the host's point scan reaches it through
// PointScanFunc.
#pragma once

#include "detection/ScanPass.h"
#include "host/MeshEdit.h"

using PointScanner = ScanPass<st_EDPointInfo>;
