// The activation of the "VeskAutoParts" server: one whole run of the
// command, from opening the mesh edit to ending it.
#pragma once

#include "host/ModuleDescriptor.h"

extern "C" {

// Uses only `begin`. Returns 0 once the edit was opened and ended: with
// EDERR_NONE, or, when a pass was cut short (EDERR_NOMEMORY when memory ran
// out, EDERR_FAILED otherwise), with that code, so that the host discards
// whatever the edit changed. Returns EDERR_FAILED when begin opened no
// edit. Never throws.
int32_t AutoPartsActivate(int32_t version, GlobalFunc global, MeshEditBegin begin,
                          void* serverData);
}
