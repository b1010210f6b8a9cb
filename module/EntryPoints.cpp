// The module's face to the host: descriptor, server record, start-up and
// shut-down. All of it is constant; the module keeps no state.
#include "module/EntryPoints.h"

#include "module/AutoPartsActivate.h"

extern "C" {

void* Startup(void) {
  // Any non-null value tells the host that the module may be used.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(4));
}

void Shutdown(void* /*startupResult*/) {}

const st_ServerRecord ServerDesc[2] = {
    {"MeshDataEdit", "VeskAutoParts", AutoPartsActivate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

#if defined(__APPLE__)
const st_ServerTagInfo UserNames[1] = {{nullptr, 0}};
#endif

const st_ModuleDescriptor _mod_descrip = {
    MOD_SYNC, MOD_VERSION, MOD_MACHINE_NATIVE, Startup, Shutdown, ServerDesc,
};

}  // extern "C"
