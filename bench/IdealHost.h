// IdealHost: the cheapest host the mesh-edit interface allows, to time the
// module's own work against.
//
// An activation through the stand-in host costs the plug-in's passes plus
// the host's operations. This host does as little as a host can and still
// answer the plug-in truthfully. A polygon's record (its info, its buffer
// and its point identities, back to back) is made once, outside any
// timing, and its identity is the record's address: polyInfo and the scan
// hand the record itself out, a cast and nothing more. A point's identity
// is its buffer's address, and pointInfo fills one reused record without
// a check or a count. It
// offers only what this plug-in calls (begin, the two scans, pointInfo,
// polyInfo, polyTag, polTag, done); the other members are null. The same
// module through it, timed like an activation, is the floor of the module's
// design on this machine: what a perfect host would leave.
//
// It keeps the edit's tags to itself and never changes the mesh. One
// activation at a time, on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/MeshEdit.h"
#include "host/ModuleDescriptor.h"
#include "standin/Mesh.h"

namespace bench {

class IdealHost {
 public:
  // Over `mesh`, whose points, polygons and selection must not change while the host exists.
  explicit IdealHost(const standin::Mesh& mesh);

  IdealHost(const IdealHost&) = delete;
  IdealHost& operator=(const IdealHost&) = delete;

  // Runs one activation; returns what the activation function returned.
  int activate(ActivateFunc activation);
  // The first four bytes of the polygon's buffer after the last activation.
  uint32_t polygonBuffer(uint32_t polygon) const;
  // The tag ids polTag set, and whether the last activation's done kept them.
  bool committed() const { return committed_; }

  // Wall times of the last activation's steps, in ns: its first four scans
  // (in call order), begin and done. A scan costs two clock reads more.
  struct StepTimes {
    uint64_t scans[4] = {};
    size_t scanCount = 0;  // scans called, counted past four too
    uint64_t begin = 0;
    uint64_t done = 0;
  };
  const StepTimes& stepTimes() const { return steps_; }

 private:
  static st_MeshEditOp* begin(int pointBytes, int polygonBytes, EltOpSelect select);
  static void done(st_EDState* state, EDError error, int selm);
  static EDError pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer);
  static EDError polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer);
  static st_EDPointInfo* pointInfo(st_EDState* state, st_GCorePoint* point);
  static st_EDPolygonInfo* polyInfo(st_EDState* state, st_GCorePolygon* polygon);
  static const char* polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type);
  static EDError polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                        const char* text);

  // A polygon's record: its info, then its number and buffer, then its
  // info.numPnts point identities (in the words after it).
  struct PolygonRecord {
    st_EDPolygonInfo info;  // info.pol is &info, info.userData &buffer
    uint32_t number;        // the mesh polygon's number
    uint32_t buffer;        // the polygon's 4-byte buffer
  };
  static constexpr size_t recordWords = (sizeof(PolygonRecord) + 7) / 8;

  static IdealHost* self(st_EDState* state) { return reinterpret_cast<IdealHost*>(state); }
  // Adds the time since `start` (clock ns) to the step the scan count says.
  void addScanTime(uint64_t start);
  static PolygonRecord* record(st_GCorePolygon* polygon) {
    return reinterpret_cast<PolygonRecord*>(polygon);
  }

  const standin::Mesh& mesh_;
  std::vector<uint32_t> pointBuffers_;    // per point; a point's identity is its entry's address
  std::vector<uint64_t> arena_;           // the polygon records back to back, in mesh order
  std::vector<PolygonRecord*> polygons_;  // per polygon, its record in arena_
  std::vector<int32_t> tagIds_;           // per polygon, the edit's tag id (mesh ids first)
  std::vector<std::string> addedTexts_;   // texts the edit added; id mesh size + k
  std::unordered_map<std::string, int32_t> addedIds_;  // addedTexts_ -> their ids
  int32_t lastId_ = -1;         // id of the text polTag set last; -1 before any
  std::string lastText_;        // that text
  bool committed_ = false;      // the last done kept the edit
  st_MeshEditOp op_{};          // handed out by begin; state == this
  st_EDPointInfo pointView_{};  // refilled by pointInfo and the point scan
  StepTimes steps_;             // of the running or last activation
};

}  // namespace bench
