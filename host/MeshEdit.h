/*
 * The host's mesh-edit interface, as a "MeshDataEdit" server sees it.
 *
 * These are the host's published records and values. The host reads and
 * calls them by position, never by name: every record below carries every
 * member of the host's own layout, in its place and with its type, whether
 * the plug-in uses it or not, so that each offset is the host's. Later
 * interface versions only append members, so these hold for all of them.
 * host/Layout.h checks every offset the plug-in or the stand-in host relies
 * on, at compile time, on every build.
 *
 * The host opens an edit through its begin function and hands back an
 * st_MeshEditOp record: an opaque `state` plus the operations of the edit.
 * Every operation takes `state` as its first argument. The host owns the
 * mesh, every info record it hands out and the per-element buffers, which
 * last from the begin call to `done`.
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

/* The host's error code (int). A nonzero code passed to `done` discards
 * the edit; a scan callback's nonzero result stops the scan. */
typedef int EDError;
#define EDERR_NONE 0
#define EDERR_NOMEMORY 1
#define EDERR_BADLAYER 2
#define EDERR_BADSURFACE 3
#define EDERR_USERABORT 4
#define EDERR_BADARGS 5
#define EDERR_BADVMAP 6

/* Selection mode, begin's third argument: which elements carry the
 * "selected" flag in the edit. */
typedef int EltOpSelect;
#define EDSELECT_GLOBAL 0 /* every element flagged selected */
#define EDSELECT_USER 1   /* the user's selection; none selected means all are */
#define EDSELECT_DIRECT 2 /* the flags exactly as the user set them */

/* Layer argument of the scans and counts. */
typedef int EltOpLayer;
#define EDLAYER_PRIMARY 0
#define EDLAYER_FOREGROUND 1
#define EDLAYER_BACKGROUND 2
#define EDLAYER_SELECTED 3
#define EDLAYER_ALL 4
#define EDLAYER_EMPTY 5
#define EDLAYER_NONEMPTY 6

/* Mode of pointCount and polyCount: which elements they count. */
#define EDCOUNT_ALL 0
#define EDCOUNT_SELECTED 1
#define EDCOUNT_DELETED 2

/* Flags of `done`'s selm argument (bits): what the host selects afterwards. */
#define EDDONE_CLEAR_SELECTION 0x1 /* clear the current selection */
#define EDDONE_SELECT_NEW 0x2      /* select the new elements */
#define EDDONE_FORCE_POINTS 0x4
#define EDDONE_FORCE_POLYGONS 0x8

/* Element flags: bits of `flags` in both info records. */
#define EDFLAG_SELECTED 0x1
#define EDFLAG_DELETED 0x2
#define EDFLAG_CURVE_START 0x4 /* polygons only: curve continuity at the start */
#define EDFLAG_CURVE_END 0x8   /* polygons only: curve continuity at the end */

/* Tag words are four characters packed with the first in the high byte. */
typedef uint32_t EDTagType;
#define ED_TAG_ID(a, b, c, d) \
  ((((uint32_t)(a)) << 24) | (((uint32_t)(b)) << 16) | (((uint32_t)(c)) << 8) | ((uint32_t)(d)))
#define ED_TAG_PART ED_TAG_ID('P', 'A', 'R', 'T') /* 0x50415254 */
#define ED_TAG_FACE ED_TAG_ID('F', 'A', 'C', 'E') /* the polygon type of faces */

/* One point of the edit, as a scan or pointInfo shows it. (Later versions
 * append an edge count and an edge array.) */
typedef struct st_EDPointInfo {
  st_GCorePoint* pnt; /* the point's identity */
  void* userData; /* the point's buffer, as many bytes as begin asked; never null when asked > 0 */
  int layer;      /* the point's layer number */
  int flags;      /* EDFLAG_* bits */
  double position[3]; /* the point's coordinates */
  float* vmapVec;     /* the current vertex map's values of the point, or null */
} st_EDPointInfo;

/* One polygon of the edit, as a scan or polyInfo shows it. `layer` and
 * `flags` come before `numPnts`. (Later versions append type flags.) */
typedef struct st_EDPolygonInfo {
  st_GCorePolygon* pol;         /* the polygon's identity */
  void* userData;               /* the polygon's buffer; its bytes at begin are not promised */
  int layer;                    /* the polygon's layer number */
  int flags;                    /* EDFLAG_SELECTED when selected */
  int numPnts;                  /* number of entries in `points`; 0 or more */
  st_GCorePoint* const* points; /* numPnts identities in the polygon's own order; may repeat */
  const char* surface;          /* the polygon's surface name */
  EDTagType type;               /* the polygon type: ED_TAG_FACE, 'CURV', 'PTCH', ... */
} st_EDPolygonInfo;

/* Scan callbacks. A nonzero result stops the scan at once, and the scan
 * returns that result; 0 goes on with the next element. */
typedef EDError (*EDPointScanFunc)(void* data, const st_EDPointInfo* info);
typedef EDError (*EDPolyScanFunc)(void* data, const st_EDPolygonInfo* info);

typedef struct st_EDState st_EDState;     /* opaque host state of one edit */
typedef struct st_EDBoundCv st_EDBoundCv; /* a boundary curve of addPatch; opaque here */

typedef struct st_MeshEditOp {
  st_EDState* state;
  int layerNum; /* the edit's layer number */

  /* Ends the edit. error EDERR_NONE keeps what the edit changed; any other
   * code discards every change. selm is EDDONE_* bits. The record and every
   * buffer are gone once it returns. */
  void (*done)(st_EDState* state, EDError error, int selm);

  /* How many points (polygons) of `layer` there are; mode EDCOUNT_*. */
  int (*pointCount)(st_EDState* state, EltOpLayer layer, int mode);
  int (*polyCount)(st_EDState* state, EltOpLayer layer, int mode);

  /* Calls func once per point (or polygon) of the layers that `layer`
   * names, in the mesh's order, with `data` as its first argument. The
   * record passed to func is valid for that call only; func may call
   * pointInfo, polyInfo, polyTag and polTag meanwhile. Returns EDERR_NONE,
   * or the first nonzero result of func, after which no more calls follow. */
  EDError (*pointScan)(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer);
  EDError (*polyScan)(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer);

  /* The record of one element; valid until the next call of the same
   * operation, and a polygon's `points` stay readable while pointInfo is
   * called for them. Null for an identity that is not the edit's. The
   * buffer behind userData is the same storage that scans show. */
  st_EDPointInfo* (*pointInfo)(st_EDState* state, st_GCorePoint* pnt);
  st_EDPolygonInfo* (*polyInfo)(st_EDState* state, st_GCorePolygon* pol);

  /* Members 10 to 22: geometry, creation and removal. */
  int (*polyNormal)(st_EDState* state, st_GCorePolygon* pol, double normal[3]);
  st_GCorePoint* (*addPoint)(st_EDState* state, double* xyz);
  st_GCorePolygon* (*addFace)(st_EDState* state, const char* surface, int count,
                              st_GCorePoint* const* points);
  st_GCorePolygon* (*addCurve)(st_EDState* state, const char* surface, int count,
                               st_GCorePoint* const* points, int flags);
  EDError (*addQuad)(st_EDState* state, st_GCorePoint* a, st_GCorePoint* b, st_GCorePoint* c,
                     st_GCorePoint* d);
  EDError (*addTri)(st_EDState* state, st_GCorePoint* a, st_GCorePoint* b, st_GCorePoint* c);
  EDError (*addPatch)(st_EDState* state, int rows, int columns, int rowEnds, int columnEnds,
                      st_EDBoundCv* first, st_EDBoundCv* second, st_EDBoundCv* third,
                      st_EDBoundCv* fourth);
  EDError (*remPoint)(st_EDState* state, st_GCorePoint* pnt);
  EDError (*remPoly)(st_EDState* state, st_GCorePolygon* pol);
  EDError (*pntMove)(st_EDState* state, st_GCorePoint* pnt, const double* xyz);
  EDError (*polSurf)(st_EDState* state, st_GCorePolygon* pol, const char* surface);
  EDError (*polPnts)(st_EDState* state, st_GCorePolygon* pol, int count,
                     st_GCorePoint* const* points);
  EDError (*polFlag)(st_EDState* state, st_GCorePolygon* pol, int mask, int value);

  /* Sets the polygon's tag; the host takes its own copy of the text. */
  EDError (*polTag)(st_EDState* state, st_GCorePolygon* pol, EDTagType type, const char* text);

  /* Members 24 to 29: vertex maps and creation from templates. */
  EDError (*pntVMap)(st_EDState* state, st_GCorePoint* pnt, EDTagType type, const char* name,
                     int dimension, float* values);
  st_GCorePolygon* (*addPoly)(st_EDState* state, EDTagType type, st_GCorePolygon* templ,
                              const char* surface, int count, st_GCorePoint* const* points);
  st_GCorePoint* (*addIPnt)(st_EDState* state, double* xyz, int count, st_GCorePoint* const* points,
                            const double* weights);
  EDError (*initUV)(st_EDState* state, float* uv);
  void* (*pointVSet)(st_EDState* state, void* vmap, EDTagType type, const char* name);
  int (*pointVGet)(st_EDState* state, st_GCorePoint* pnt, float* values);

  /* The polygon's tag of the given type: zero-terminated text valid until
   * the next tag call of the edit, or null when it has none. */
  const char* (*polyTag)(st_EDState* state, st_GCorePolygon* pol, EDTagType type);

  /* Members 31 to 35: selection and per-polygon vertex maps. */
  EDError (*pntSelect)(st_EDState* state, st_GCorePoint* pnt, int select);
  EDError (*polSelect)(st_EDState* state, st_GCorePolygon* pol, int select);
  int (*pointVPGet)(st_EDState* state, st_GCorePoint* pnt, st_GCorePolygon* pol, float* values);
  int (*pointVEval)(st_EDState* state, st_GCorePoint* pnt, st_GCorePolygon* pol, float* values);
  EDError (*pntVPMap)(st_EDState* state, st_GCorePoint* pnt, st_GCorePolygon* pol, EDTagType type,
                      const char* name, int dimension, float* values);
} st_MeshEditOp;

/* The host's begin function: opens an edit in which every point carries a
 * buffer of pointBufferBytes and every polygon one of polygonBufferBytes;
 * what the buffers hold at first is not promised (the stand-in host zeroes
 * them, a host need not). Null when no edit can be opened. May be called
 * once per activation. */
typedef st_MeshEditOp* (*MeshEditBegin)(int pointBufferBytes, int polygonBufferBytes,
                                        EltOpSelect select);

#ifdef __cplusplus
}
#endif

#include "host/Layout.h"
HOST_MESH_EDIT_LAYOUT(HOST_CHECK_MEMBER)
HOST_MESH_EDIT_SIZES(HOST_CHECK_SIZE)

#endif
