// The activation of the "VeskAutoParts" server: one whole run of the
// command, from opening the mesh edit to ending it.
#pragma once

#include "host/ModuleDescriptor.h"

extern "C" {

// `local` is the host's begin function (a MeshEditBegin); nothing else is
// read. Opens the edit, runs the point scan and the three polygon scans and
// ends the edit once. A scan whose result is nonzero (the host's own
// failure, a refused tag, or a pass cut short) is the last one, and `done`
// gets that code, so that the host discards whatever the edit changed;
// otherwise `done` gets EDERR_NONE. Whatever a pass or a host operation
// throws ends the run too: std::bad_alloc as EDERR_NOMEMORY, anything else
// as EDERR_BADARGS.
//
// Returns ACTIVATE_OK once the edit was opened and ended;
// ACTIVATE_BAD_LOCAL when `local` is null or begin opened no edit (returned
// null or threw); ACTIVATE_BAD_APPLICATION when `done` threw. Never throws.
int AutoPartsActivate(int version, GlobalFunc* global, void* local, void* serverData);
}
