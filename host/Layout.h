/*
 * Where the host's records put their members, checked at compile time.
 *
 * The host reads every record of its published interface by position. The
 * offsets and sizes below were worked out by hand from the host's layouts
 * (each member after the previous one, aligned to its own size with the
 * platform's ordinary C alignment; `double` is 4-byte aligned inside i386
 * records), once for 8-byte pointers (Windows x64, 64-bit Linux) and once
 * for 4-byte pointers (Mac OS X i386, 32-bit Linux). MeshEdit.h and
 * ModuleDescriptor.h hold their records against them, so every build that
 * includes either (the module, the stand-in host, the tests, the Mac
 * descriptor's compile) fails when a member moves, widens or gains padding.
 *
 * Rows: X(record, member, offset, size) and, per record, X(record, last
 * member, bytes up to the end of the last member, sizeof the record).
 */
#ifndef AUTOPARTS_HOST_LAYOUT_H
#define AUTOPARTS_HOST_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#if UINTPTR_MAX > 0xffffffffu
#define HOST_POINTER_BYTES 8
#else
#define HOST_POINTER_BYTES 4
#endif

/* clang-format off */
#if HOST_POINTER_BYTES == 8
#define HOST_MESH_EDIT_LAYOUT(X) \
  X(st_EDPointInfo, pnt, 0, 8)         \
  X(st_EDPointInfo, userData, 8, 8)    \
  X(st_EDPointInfo, layer, 16, 4)      \
  X(st_EDPointInfo, flags, 20, 4)      \
  X(st_EDPointInfo, position, 24, 24)  \
  X(st_EDPointInfo, vmapVec, 48, 8)    \
  X(st_EDPolygonInfo, pol, 0, 8)       \
  X(st_EDPolygonInfo, userData, 8, 8)  \
  X(st_EDPolygonInfo, layer, 16, 4)    \
  X(st_EDPolygonInfo, flags, 20, 4)    \
  X(st_EDPolygonInfo, numPnts, 24, 4)  \
  X(st_EDPolygonInfo, points, 32, 8)   \
  X(st_EDPolygonInfo, surface, 40, 8)  \
  X(st_EDPolygonInfo, type, 48, 4)     \
  X(st_MeshEditOp, state, 0, 8)        \
  X(st_MeshEditOp, layerNum, 8, 4)     \
  X(st_MeshEditOp, done, 16, 8)        \
  X(st_MeshEditOp, pointCount, 24, 8)  \
  X(st_MeshEditOp, polyCount, 32, 8)   \
  X(st_MeshEditOp, pointScan, 40, 8)   \
  X(st_MeshEditOp, polyScan, 48, 8)    \
  X(st_MeshEditOp, pointInfo, 56, 8)   \
  X(st_MeshEditOp, polyInfo, 64, 8)    \
  X(st_MeshEditOp, polyNormal, 72, 8)  \
  X(st_MeshEditOp, addPoint, 80, 8)    \
  X(st_MeshEditOp, addFace, 88, 8)     \
  X(st_MeshEditOp, addCurve, 96, 8)    \
  X(st_MeshEditOp, addQuad, 104, 8)    \
  X(st_MeshEditOp, addTri, 112, 8)     \
  X(st_MeshEditOp, addPatch, 120, 8)   \
  X(st_MeshEditOp, remPoint, 128, 8)   \
  X(st_MeshEditOp, remPoly, 136, 8)    \
  X(st_MeshEditOp, pntMove, 144, 8)    \
  X(st_MeshEditOp, polSurf, 152, 8)    \
  X(st_MeshEditOp, polPnts, 160, 8)    \
  X(st_MeshEditOp, polFlag, 168, 8)    \
  X(st_MeshEditOp, polTag, 176, 8)     \
  X(st_MeshEditOp, pntVMap, 184, 8)    \
  X(st_MeshEditOp, addPoly, 192, 8)    \
  X(st_MeshEditOp, addIPnt, 200, 8)    \
  X(st_MeshEditOp, initUV, 208, 8)     \
  X(st_MeshEditOp, pointVSet, 216, 8)  \
  X(st_MeshEditOp, pointVGet, 224, 8)  \
  X(st_MeshEditOp, polyTag, 232, 8)    \
  X(st_MeshEditOp, pntSelect, 240, 8)  \
  X(st_MeshEditOp, polSelect, 248, 8)  \
  X(st_MeshEditOp, pointVPGet, 256, 8) \
  X(st_MeshEditOp, pointVEval, 264, 8) \
  X(st_MeshEditOp, pntVPMap, 272, 8)

#define HOST_MESH_EDIT_SIZES(X) \
  X(st_EDPointInfo, vmapVec, 56, 56)   \
  X(st_EDPolygonInfo, type, 52, 56)    \
  X(st_MeshEditOp, pntVPMap, 280, 280)

#define HOST_MODULE_LAYOUT(X) \
  X(st_ModuleDescriptor, sync, 0, 4)      \
  X(st_ModuleDescriptor, version, 4, 4)   \
  X(st_ModuleDescriptor, machine, 8, 4)   \
  X(st_ModuleDescriptor, startup, 16, 8)  \
  X(st_ModuleDescriptor, shutdown, 24, 8) \
  X(st_ModuleDescriptor, servers, 32, 8)  \
  X(st_ServerRecord, className, 0, 8)     \
  X(st_ServerRecord, name, 8, 8)          \
  X(st_ServerRecord, activate, 16, 8)     \
  X(st_ServerRecord, tagInfo, 24, 8)      \
  X(st_ServerTagInfo, string, 0, 8)       \
  X(st_ServerTagInfo, tag, 8, 4)

#define HOST_MODULE_SIZES(X) \
  X(st_ModuleDescriptor, servers, 40, 40) \
  X(st_ServerRecord, tagInfo, 32, 32)     \
  X(st_ServerTagInfo, tag, 12, 16)

#else /* 4-byte pointers */
#define HOST_MESH_EDIT_LAYOUT(X) \
  X(st_EDPointInfo, pnt, 0, 4)         \
  X(st_EDPointInfo, userData, 4, 4)    \
  X(st_EDPointInfo, layer, 8, 4)       \
  X(st_EDPointInfo, flags, 12, 4)      \
  X(st_EDPointInfo, position, 16, 24)  \
  X(st_EDPointInfo, vmapVec, 40, 4)    \
  X(st_EDPolygonInfo, pol, 0, 4)       \
  X(st_EDPolygonInfo, userData, 4, 4)  \
  X(st_EDPolygonInfo, layer, 8, 4)     \
  X(st_EDPolygonInfo, flags, 12, 4)    \
  X(st_EDPolygonInfo, numPnts, 16, 4)  \
  X(st_EDPolygonInfo, points, 20, 4)   \
  X(st_EDPolygonInfo, surface, 24, 4)  \
  X(st_EDPolygonInfo, type, 28, 4)     \
  X(st_MeshEditOp, state, 0, 4)        \
  X(st_MeshEditOp, layerNum, 4, 4)     \
  X(st_MeshEditOp, done, 8, 4)         \
  X(st_MeshEditOp, pointCount, 12, 4)  \
  X(st_MeshEditOp, polyCount, 16, 4)   \
  X(st_MeshEditOp, pointScan, 20, 4)   \
  X(st_MeshEditOp, polyScan, 24, 4)    \
  X(st_MeshEditOp, pointInfo, 28, 4)   \
  X(st_MeshEditOp, polyInfo, 32, 4)    \
  X(st_MeshEditOp, polyNormal, 36, 4)  \
  X(st_MeshEditOp, addPoint, 40, 4)    \
  X(st_MeshEditOp, addFace, 44, 4)     \
  X(st_MeshEditOp, addCurve, 48, 4)    \
  X(st_MeshEditOp, addQuad, 52, 4)     \
  X(st_MeshEditOp, addTri, 56, 4)      \
  X(st_MeshEditOp, addPatch, 60, 4)    \
  X(st_MeshEditOp, remPoint, 64, 4)    \
  X(st_MeshEditOp, remPoly, 68, 4)     \
  X(st_MeshEditOp, pntMove, 72, 4)     \
  X(st_MeshEditOp, polSurf, 76, 4)     \
  X(st_MeshEditOp, polPnts, 80, 4)     \
  X(st_MeshEditOp, polFlag, 84, 4)     \
  X(st_MeshEditOp, polTag, 88, 4)      \
  X(st_MeshEditOp, pntVMap, 92, 4)     \
  X(st_MeshEditOp, addPoly, 96, 4)     \
  X(st_MeshEditOp, addIPnt, 100, 4)    \
  X(st_MeshEditOp, initUV, 104, 4)     \
  X(st_MeshEditOp, pointVSet, 108, 4)  \
  X(st_MeshEditOp, pointVGet, 112, 4)  \
  X(st_MeshEditOp, polyTag, 116, 4)    \
  X(st_MeshEditOp, pntSelect, 120, 4)  \
  X(st_MeshEditOp, polSelect, 124, 4)  \
  X(st_MeshEditOp, pointVPGet, 128, 4) \
  X(st_MeshEditOp, pointVEval, 132, 4) \
  X(st_MeshEditOp, pntVPMap, 136, 4)

#define HOST_MESH_EDIT_SIZES(X) \
  X(st_EDPointInfo, vmapVec, 44, 44)   \
  X(st_EDPolygonInfo, type, 32, 32)    \
  X(st_MeshEditOp, pntVPMap, 140, 140)

#define HOST_MODULE_LAYOUT(X) \
  X(st_ModuleDescriptor, sync, 0, 4)      \
  X(st_ModuleDescriptor, version, 4, 4)   \
  X(st_ModuleDescriptor, machine, 8, 4)   \
  X(st_ModuleDescriptor, startup, 12, 4)  \
  X(st_ModuleDescriptor, shutdown, 16, 4) \
  X(st_ModuleDescriptor, servers, 20, 4)  \
  X(st_ServerRecord, className, 0, 4)     \
  X(st_ServerRecord, name, 4, 4)          \
  X(st_ServerRecord, activate, 8, 4)      \
  X(st_ServerRecord, tagInfo, 12, 4)      \
  X(st_ServerTagInfo, string, 0, 4)       \
  X(st_ServerTagInfo, tag, 4, 4)

#define HOST_MODULE_SIZES(X) \
  X(st_ModuleDescriptor, servers, 24, 24) \
  X(st_ServerRecord, tagInfo, 16, 16)     \
  X(st_ServerTagInfo, tag, 8, 8)

#endif
/* clang-format on */

#ifdef __cplusplus
#define HOST_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define HOST_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* The member sits at `offset` and is `size` bytes wide, as the host reads it. */
#define HOST_CHECK_MEMBER(record, member, offset, size)                   \
  HOST_STATIC_ASSERT(offsetof(record, member) == (offset),                \
                     #record "." #member " is not at the host's offset"); \
  HOST_STATIC_ASSERT(sizeof(((record*)0)->member) == (size),              \
                     #record "." #member " is not as wide as the host's");

/* The record reaches `extent` bytes with its last member and is `size` long. */
#define HOST_CHECK_SIZE(record, last, extent, size)                                   \
  HOST_STATIC_ASSERT(offsetof(record, last) + sizeof(((record*)0)->last) == (extent), \
                     #record " does not end where the host's ends");                  \
  HOST_STATIC_ASSERT(sizeof(record) == (size), #record " is not the host's size");

#endif
