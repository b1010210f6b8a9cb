// A module file that is wrong in one way, chosen by FAKE_* at build time,
// for the loader's error paths.
#include <cstdint>

#include "host/ModuleDescriptor.h"

extern "C" {

static int fakeActivate(int, GlobalFunc*, void*, void*) {
  return 0;
}
static void* fakeStartup(void) {
#ifdef AUTOPARTS_FAKE_STARTUP_NULL
  return nullptr;
#else
  // Non-null is all this value has to be: no object lies behind it, and fakeShutdown ignores what
  // it is given.
  return reinterpret_cast<void*>(1);
#endif
}
static void fakeShutdown(void*) {}

// The all-null row ends the table. With AUTOPARTS_FAKE_NO_SERVER each row shares just one string
// with the row of the other build, so a search comparing only one would still find a match.
static const st_ServerRecord fakeServers[] = {
#ifdef AUTOPARTS_FAKE_NO_SERVER
    {"MeshDataEdit", "SomethingElse", fakeActivate, nullptr},
    {"ObjectLoader", "VeskAutoParts", fakeActivate, nullptr},
#else
    {"MeshDataEdit", "VeskAutoParts", fakeActivate, nullptr},
#endif
    {nullptr, nullptr, nullptr, nullptr},
};

#ifndef AUTOPARTS_FAKE_NO_DESCRIPTOR
// A const at namespace scope is local to its file in C++; this extern declaration gives the symbol
// external linkage.
__attribute__((visibility("default"))) extern const st_ModuleDescriptor _mod_descrip;
const st_ModuleDescriptor _mod_descrip = {
#ifdef AUTOPARTS_FAKE_BAD_SYNC
    0x12345678u,
#else
    MOD_SYNC,
#endif
#ifdef AUTOPARTS_FAKE_BAD_VERSION
    2u,
#else
    MOD_VERSION,
#endif
#ifdef AUTOPARTS_FAKE_BAD_MACHINE
    MOD_MACHINE_WIN64 == MOD_MACHINE_NATIVE ? MOD_MACHINE_MACOSX_I386 : MOD_MACHINE_WIN64,
#else
    MOD_MACHINE_NATIVE,
#endif
    fakeStartup,
    fakeShutdown,
    fakeServers,
};
#else
__attribute__((visibility("default"))) extern const int somethingElse;
const int somethingElse = 1;
#endif
}
