// The module's entry points as the host finds them: `_mod_descrip` by name
// from the loaded file, everything else through it. All C linkage; only
// `_mod_descrip` (and on the Mac `UserNames`) is exported.
#pragma once

#include "host/ModuleDescriptor.h"
#include "module/Export.h"

extern "C" {

// Returns the non-null value 4: the module may be used. Allocates nothing.
void* Startup(void);
// Does nothing; the module holds nothing to release.
void Shutdown(void* startupResult);

// The one server, "VeskAutoParts" of class "MeshDataEdit", then the end entry.
extern const st_ServerRecord ServerDesc[2];

#if defined(__APPLE__)
// An empty tag-information table (its end entry alone, two zero words),
// exported beside the descriptor; the server record does not point to it and
// nothing reads it.
AUTOPARTS_EXPORT extern const st_ServerTagInfo UserNames[1];
#endif

AUTOPARTS_EXPORT extern const st_ModuleDescriptor _mod_descrip;
}
