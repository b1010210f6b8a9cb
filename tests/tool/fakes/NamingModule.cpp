// A module that puts every polygon it scans in part 1 and gives it one
// PART tag of its own choosing: the name of row FAKE_PART_NAME (an
// environment variable, 0 by default) of `names`, for the tool's refusal of
// names a file cannot hold. With FAKE_EDIT_OPEN set it returns without
// ending its edit; with FAKE_NO_EDIT set it begins none. FAKE_COMMAND, when
// set, is run by the shell at each activation, to change the files around a
// run between its reading and its writing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/ModuleDescriptor.h"

extern "C" {

static const char* const names[] = {
    "two\nlines", "cr\r", "two words", "tab\there", "", "default", "ends\\", "ok\\inside",
};

struct Naming {
  st_MeshEditOp* op;
  const char* name;
};

static EDError giveName(void* data, const st_EDPolygonInfo* info) {
  const Naming* naming = static_cast<const Naming*>(data);
  const uint32_t part = 1;
  std::memcpy(info->userData, &part, sizeof part);
  return naming->op->polTag(naming->op->state, info->pol, ED_TAG_PART, naming->name);
}

static int namingActivate(int, GlobalFunc*, void* local, void*) {
  if (const char* command = std::getenv("FAKE_COMMAND")) {
    if (std::system(command) != 0) return 1;
  }
  if (std::getenv("FAKE_NO_EDIT") != nullptr) return 0;
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(0, 4, EDSELECT_USER);
  if (op == nullptr) return 1;
  const char* row = std::getenv("FAKE_PART_NAME");
  const int index = row == nullptr ? 0 : std::atoi(row);
  Naming naming{op, names[index >= 0 && index < 8 ? index : 0]};
  const EDError scanned = op->polyScan(op->state, giveName, &naming, EDLAYER_FOREGROUND);
  if (std::getenv("FAKE_EDIT_OPEN") == nullptr) op->done(op->state, scanned, 0);
  return 0;
}
static void* namingStartup(void) {
  return reinterpret_cast<void*>(1);
}
static void namingShutdown(void*) {}

static const st_ServerRecord namingServers[] = {
    {"MeshDataEdit", "VeskAutoParts", namingActivate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

__attribute__((visibility("default"))) extern const st_ModuleDescriptor _mod_descrip;
const st_ModuleDescriptor _mod_descrip = {
    MOD_SYNC, MOD_VERSION, MOD_MACHINE_NATIVE, namingStartup, namingShutdown, namingServers,
};
}
