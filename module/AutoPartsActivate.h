// The activation of the "VeskAutoParts" server: one whole run of the
// command, from opening the mesh edit to ending it.
#pragma once

#include "host/ModuleDescriptor.h"

extern "C" {

// `local` is the host's begin function (a MeshEditBegin); nothing else is
// read. Returns ACTIVATE_OK once the edit was opened and ended: with
// EDERR_NONE, or, when a pass was cut short (EDERR_NOMEMORY when memory ran
// out, EDERR_BADARGS otherwise), with that code, so that the host discards
// whatever the edit changed. Returns ACTIVATE_BAD_LOCAL when `local` is null
// or begin opened no edit. Never throws.
int AutoPartsActivate(int version, GlobalFunc* global, void* local, void* serverData);
}
