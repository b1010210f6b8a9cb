/*
 * What the host reads from a loaded plug-in module: the module descriptor,
 * exported by name as `_mod_descrip`, and the server records it points at.
 *
 * These are the host's published records and values, laid out with the
 * platform's ordinary C alignment; the host reads them by position, so
 * every member sits in the host's own place and width (`unsigned long` of
 * the host's targets is 32-bit on both, hence uint32_t here). host/Layout.h
 * checks each offset at compile time on every build.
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
/* Builds for the stand-in host on any other platform (Linux, 32- or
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

/* The host's global-services function, passed to every activation; looks a
 * service up by name. */
typedef void* GlobalFunc(const char* serviceName, int useMode);

/* What an activation returns. */
#define ACTIVATE_OK 0
#define ACTIVATE_BAD_VERSION 1     /* the interface version offered is not supported */
#define ACTIVATE_BAD_GLOBAL 2      /* a global service it needs is missing */
#define ACTIVATE_BAD_LOCAL 3       /* the class's argument is unusable */
#define ACTIVATE_BAD_APPLICATION 4 /* anything else about the host */

/* Activation of a server: version of the interface that the host offers,
 * the global-services function, the class's own argument (for
 * "MeshDataEdit", the begin function, a MeshEditBegin) and the server's
 * data. Returns ACTIVATE_*. */
typedef int (*ActivateFunc)(int version, GlobalFunc* global, void* local, void* serverData);

/* One entry of a server's tag-information table: a text and its tag word;
 * an entry whose text is null ends the table. */
typedef struct st_ServerTagInfo {
  const char* string;
  unsigned int tag;
} st_ServerTagInfo;

/* One server record; an entry whose className is null ends the array. */
typedef struct st_ServerRecord {
  const char* className;
  const char* name; /* ASCII 33-127, no spaces, case matters */
  ActivateFunc activate;
  const st_ServerTagInfo* tagInfo; /* may be null */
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

HOST_MODULE_LAYOUT(HOST_CHECK_MEMBER)
HOST_MODULE_SIZES(HOST_CHECK_SIZE)

#endif
