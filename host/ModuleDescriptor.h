/*
 * What the host reads from a loaded plug-in module: the module descriptor,
 * exported by name as `_mod_descrip`, and the server records it points at.
 * Laid out with the platform's ordinary C alignment.
 */
#ifndef AUTOPARTS_HOST_MODULEDESCRIPTOR_H
#define AUTOPARTS_HOST_MODULEDESCRIPTOR_H

#include <stdint.h>

#include "host/MeshEdit.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MOD_SYNC 0x04121994u
#define MOD_VERSION 3u

/* Machine words. The host refuses a module built for another machine. */
#define MOD_MACHINE_WIN64 0x300u
#define MOD_MACHINE_MACOSX_I386 0x400u
/* Chosen: builds for the stand-in host on any other platform (Linux, 32- or
 * 64-bit); no release of the real host accepts it. */
#define MOD_MACHINE_STANDIN 0x7e00u

/* The machine word of the platform being compiled for. */
#if defined(_WIN32) && defined(_WIN64)
#define MOD_MACHINE_NATIVE MOD_MACHINE_WIN64
#elif defined(__APPLE__) && defined(__i386__)
#define MOD_MACHINE_NATIVE MOD_MACHINE_MACOSX_I386
#else
#define MOD_MACHINE_NATIVE MOD_MACHINE_STANDIN
#endif

/* Chosen: the host's global-services function, passed to every activation;
 * looks a service up by name. */
typedef void* (*GlobalFunc)(const char* serviceName, int32_t useMode);

/* Activation of a server: version of the interface that the host offers,
 * the global-services function, the class's own argument (for
 * "MeshDataEdit", the begin function) and the server's data. 0 is success. */
typedef int32_t (*ActivateFunc)(int32_t version, GlobalFunc global, MeshEditBegin begin,
                                void* serverData);

/* One entry of a server's user-name table (Chosen: a language id and a
 * name, both zero in the end entry). */
typedef struct st_ServerUserName {
  uint32_t language;
  uint32_t name;
} st_ServerUserName;

/* One server record; an entry whose className is null ends the array. */
typedef struct st_ServerRecord {
  const char* className;
  const char* name;
  ActivateFunc activate;
  const st_ServerUserName* userNames; /* may be null */
} st_ServerRecord;

typedef struct st_ModuleDescriptor {
  uint32_t sync;                         /* MOD_SYNC */
  uint32_t version;                      /* MOD_VERSION */
  uint32_t machine;                      /* MOD_MACHINE_* */
  void* (*startup)(void);                /* non-null result: the module may be used */
  void (*shutdown)(void* startupResult); /* receives what startup returned */
  const st_ServerRecord* servers;        /* first server record */
} st_ModuleDescriptor;

#ifdef __cplusplus
}
#endif

#endif
