/*
 * The host's mesh-edit interface, as a "MeshDataEdit" server sees it.
 *
 * The host opens an edit through its begin function and hands back an
 * st_MeshEditOp record: an opaque `state` plus the operations of the edit.
 * Every operation takes `state` as its first argument. The host owns the
 * mesh, every info record it hands out and the per-element buffers, which
 * last from the begin call to `done`.
 *
 * Only the members that the plug-in uses are declared; the values and
 * formats that the interface leaves open are fixed here (marked "Chosen").
 *
 * Plain C, so that the plug-in and any host can share it.
 */
#ifndef AUTOPARTS_HOST_MESHEDIT_H
#define AUTOPARTS_HOST_MESHEDIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque identities. The host hands them out; the plug-in only passes them
 * back. Never null for an element that a scan or lookup returned. */
typedef struct st_GCorePoint st_GCorePoint;
typedef struct st_GCorePolygon st_GCorePolygon;

/* The host's 32-bit error code. */
typedef int32_t EDError;
#define EDERR_NONE 0
/* Chosen: memory ran out; the edit must be discarded. */
#define EDERR_NOMEMORY 1
/* Chosen: the operation was refused or failed for another reason. */
#define EDERR_FAILED 2

/* Tag types are four characters packed with the first in the high byte. */
typedef uint32_t EDTagType;
#define ED_TAG_ID(a, b, c, d) \
  ((((uint32_t)(a)) << 24) | (((uint32_t)(b)) << 16) | (((uint32_t)(c)) << 8) | ((uint32_t)(d)))
#define ED_TAG_PART ED_TAG_ID('P', 'A', 'R', 'T') /* 0x50415254 */

/* Polygon flags: bit 0 marks a polygon that the user has selected. */
#define EDPF_SELECT 0x1

/* Chosen: layer argument of the scans. 1 covers the layers chosen for the
 * edit (the foreground layers); it is the only value hosts must support. */
#define EDLAYERS_FOREGROUND 1

/* Chosen: selection mode of begin and `done`. 1 means "the user's
 * selection": bit 0 of a polygon's flags tells whether it is selected. */
#define EDSELM_USER 1

/* One point of the edit, as a scan or pointInfo shows it. */
typedef struct st_EDPointInfo {
  st_GCorePoint* pnt; /* the point's identity */
  void* userData; /* the point's buffer, as many bytes as begin asked; never null when asked > 0 */
  int32_t layer;  /* Chosen: the point's layer number, 1-based */
  int32_t flags;  /* Chosen: no point flags are defined yet; 0 */
} st_EDPointInfo;

/* One polygon of the edit, as a scan or polyInfo shows it. */
typedef struct st_EDPolygonInfo {
  st_GCorePolygon* pol;         /* the polygon's identity */
  void* userData;               /* the polygon's buffer; reads 0 until the plug-in writes it */
  int32_t flags;                /* EDPF_SELECT when selected */
  int32_t numPnts;              /* number of entries in `points`; 0 or more */
  st_GCorePoint* const* points; /* numPnts identities in the polygon's own order; may repeat */
  int32_t layer;                /* Chosen: the polygon's layer number, 1-based */
} st_EDPolygonInfo;

/* Scan callbacks. A nonzero result stops the scan at once, and the scan
 * returns that result (Chosen); 0 goes on with the next element. */
typedef EDError (*EDPointScanFunc)(void* data, const st_EDPointInfo* info);
typedef EDError (*EDPolyScanFunc)(void* data, const st_EDPolygonInfo* info);

typedef struct st_EDState st_EDState; /* opaque host state of one edit */

typedef struct st_MeshEditOp {
  st_EDState* state;

  /* Ends the edit. error EDERR_NONE keeps what the edit changed; any other
   * code discards every change (Chosen). selm as for begin. The record and
   * every buffer are gone once it returns. */
  EDError (*done)(st_EDState* state, EDError error, int32_t selm);

  /* Calls func once per point (or polygon) of the layers that `layers`
   * names, in the mesh's order, with `data` as its first argument. The
   * record passed to func is valid for that call only; func may call
   * pointInfo, polyInfo, polyTag and polTag meanwhile. Returns EDERR_NONE,
   * or the first nonzero result of func, after which no more calls follow. */
  EDError (*pointScan)(st_EDState* state, EDPointScanFunc func, void* data, int32_t layers);
  EDError (*polyScan)(st_EDState* state, EDPolyScanFunc func, void* data, int32_t layers);

  /* The record of one element; valid until the next call of the same
   * operation, and a polygon's `points` stay readable while pointInfo is
   * called for them. Null for an identity that is not the edit's. The
   * buffer behind userData is the same storage that scans show. */
  st_EDPointInfo* (*pointInfo)(st_EDState* state, st_GCorePoint* pnt);
  st_EDPolygonInfo* (*polyInfo)(st_EDState* state, st_GCorePolygon* pol);

  /* The polygon's tag of the given type: zero-terminated text valid until
   * the next tag call of the edit, or null when it has none. */
  const char* (*polyTag)(st_EDState* state, st_GCorePolygon* pol, EDTagType type);

  /* Sets the polygon's tag; the host takes its own copy of the text. */
  EDError (*polTag)(st_EDState* state, st_GCorePolygon* pol, EDTagType type, const char* text);
} st_MeshEditOp;

/* The host's begin function: opens an edit in which every point carries a
 * buffer of pointBufferBytes and every polygon one of polygonBufferBytes,
 * both zero-filled. Null when no edit can be opened (Chosen). */
typedef st_MeshEditOp* (*MeshEditBegin)(int32_t pointBufferBytes, int32_t polygonBufferBytes,
                                        int32_t selm);

#ifdef __cplusplus
}
#endif

#endif
