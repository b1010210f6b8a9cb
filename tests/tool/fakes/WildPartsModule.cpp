// A module that keeps its edit but leaves a part number no run of the
// plug-in gives in every polygon buffer (AUTOPARTS_WILD_PART, 0xFFFFFFFF by
// default), for the tool's refusal of a faulty module.
#include <cstdint>
#include <cstring>

#include "host/ModuleDescriptor.h"

#ifndef AUTOPARTS_WILD_PART
#define AUTOPARTS_WILD_PART 0xFFFFFFFFu
#endif

extern "C" {

static EDError leaveWildPart(void*, const st_EDPolygonInfo* info) {
  const uint32_t part = AUTOPARTS_WILD_PART;
  std::memcpy(info->userData, &part, sizeof part);
  return 0;
}

static int wildActivate(int, GlobalFunc*, void* local, void*) {
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(0, 4, EDSELECT_USER);
  if (op == nullptr) return 1;
  op->polyScan(op->state, leaveWildPart, nullptr, EDLAYER_FOREGROUND);
  op->done(op->state, 0, 0);
  return 0;
}
static void* wildStartup(void) {
  return reinterpret_cast<void*>(1);
}
static void wildShutdown(void*) {}

static const st_ServerRecord wildServers[] = {
    {"MeshDataEdit", "VeskAutoParts", wildActivate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

__attribute__((visibility("default"))) extern const st_ModuleDescriptor _mod_descrip;
const st_ModuleDescriptor _mod_descrip = {
    MOD_SYNC, MOD_VERSION, MOD_MACHINE_NATIVE, wildStartup, wildShutdown, wildServers,
};
}
