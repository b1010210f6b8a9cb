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
// An empty user-name table, exported beside the descriptor; nothing reads it.
AUTOPARTS_EXPORT extern const st_ServerUserName UserNames[1];
#endif

AUTOPARTS_EXPORT extern const st_ModuleDescriptor _mod_descrip;
}
