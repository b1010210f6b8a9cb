// Host: the stand-in for the modelling host's mesh-edit interface.
//
// It presents one Mesh to a plug-in exactly as the host's "MeshDataEdit"
// class does: an activation receives the begin function, begin opens an
// edit over the mesh with per-element buffers, the scans visit the points
// and polygons of the foreground layers in mesh order, and `done` keeps the
// edit's tag changes (error 0) or discards them (any other code); a kept
// edit whose `done` asks for EDDONE_CLEAR_SELECTION leaves no polygon of
// the mesh selected. Each polygon shows the mesh's flags (deleted, a
// curve's continuity bits), type and surface beside its selection. It fills
// the host's whole mesh-edit record: the operations this plug-in uses work,
// pointCount and polyCount answer truthfully, and every other member
// records its call (CallCounts::unused) and fails as the host does with
// arguments it cannot use (EDERR_BADARGS, a null identity, 0). Begin's
// selection mode follows the host's rule: EDSELECT_GLOBAL flags every
// element selected, EDSELECT_USER the user's selection, or every element
// when the user selected none of the covered ones, EDSELECT_DIRECT the
// user's selection as it is.
//
// A polygon's identity is its number (the address of its buffer), a
// point's the address of its four-byte record (its buffer), so a
// lookup costs a range check; the records a scan, pointInfo or polyInfo
// hands out are filled from the mesh's arrays at that call and stay valid
// as the interface says (until the next call of the same operation; a
// scan's while its callback runs and looks elements up), not beyond. The
// jobs lie in classes of their own: EditElements (the buffers, identities
// and the records shown), LayerCoverage (which elements scans visit) and
// EditTags (the PART tags the edit sees and keeps); the Host holds the C
// record and the edit's life around them. The polygon scan fetches the point
// records of the polygon two ahead while its callback works on the current
// one. A CallRecorder counts and times the plug-in's calls (one increment
// per call): everything the plug-in did stays visible afterwards (call
// counts, per-scan counts, done's arguments) beside the last edit's buffers.
// One Host serves one thread; the mesh's points and polygons must not change
// while the Host exists (its tags and selection may, between activations).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/ModuleDescriptor.h"
#include "standin/CallRecorder.h"
#include "standin/EditElements.h"
#include "standin/EditTags.h"
#include "standin/LayerCoverage.h"
#include "standin/Mesh.h"
#include "standin/Module.h"

namespace threads {
class ThreadPool;
}

namespace standin {

// Told now and then while a scan runs: the scan's place among the
// activation's scans (0 for the first), whether it visits points or
// polygons, and how far it has come through the mesh's elements of that
// kind (`done` of `total`).
using ScanProgress = std::function<void(size_t scan, bool points, uint64_t done, uint64_t total)>;

class Host {
 public:
  // A host over `mesh`; its buffers in huge pages when `hugePageRecords`
  // and the system offers them, else in ordinary memory, set up on `pool`'s
  // workers and the calling thread (not owned, must outlive the Host; null:
  // on the calling thread alone; what it shows is the same either way).
  explicit Host(Mesh& mesh, bool hugePageRecords = false, threads::ThreadPool* pool = nullptr);
  ~Host();

  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The points' coordinates the point records show: three per point of the
  // mesh, read in place (they must outlive the Host or the next call);
  // null (the default): every point at 0, 0, 0, as for a run that holds
  // no positions. The plug-in reads none.
  void setPointPositions(const std::vector<double>* positions);
  // Which layers scans cover; by default every layer.
  void setForegroundLayers(const std::vector<int32_t>& layers);
  void setAllLayersForeground();
  // Whether a scan with layer argument EDLAYER_FOREGROUND visits the point / polygon.
  bool pointCovered(uint32_t point) const;
  bool polygonCovered(uint32_t polygon) const;

  // Where scans report their progress, every scanProgressStride elements;
  // empty (the default): nowhere.
  void setScanProgress(ScanProgress progress) { scanProgress_ = std::move(progress); }
  static constexpr size_t scanProgressStride = size_t{1} << 16;

  // Runs one activation of the module's server; `version` is the interface
  // version offered.
  ActivationReport activate(const Module& module, int version = hostVersion);
  // The same with any activation function (for tests of the host itself).
  ActivationReport activate(ActivateFunc activation, int version = hostVersion);

  // The first four bytes of an element's buffer in the last edit (0 when
  // the edit asked for fewer), in native byte order.
  uint32_t pointBuffer(uint32_t point) const;
  uint32_t polygonBuffer(uint32_t polygon) const;
  // Whether the user had selected the polygon when the last edit began
  // (false before any edit): the selection the run was made on, which
  // `done` may have cleared in the mesh since. The host keeps a copy only
  // when `done` clears it; otherwise the answer is the mesh's selection, so
  // a caller that changes it after the edit sees its own change here.
  bool selectedAtBegin(uint32_t polygon) const;

  Mesh& mesh() { return mesh_; }
  // Whether the records lie in huge pages (asked for, and the system took the advice).
  bool hugePageRecords() const { return elements_.huge(); }

  static constexpr int hostVersion = 3;  // the "MeshDataEdit" version this host offers

 private:
  // The C entry points the plug-in is handed; state is the Host itself.
  static st_MeshEditOp* begin(int pointBytes, int polygonBytes, EltOpSelect select);
  static void* global(const char* serviceName, int useMode);
  static void done(st_EDState* state, EDError error, int selm);
  static int pointCount(st_EDState* state, EltOpLayer layer, int mode);
  static int polyCount(st_EDState* state, EltOpLayer layer, int mode);
  static EDError pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer);
  static EDError polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer);
  static st_EDPointInfo* pointInfo(st_EDState* state, st_GCorePoint* point);
  // pointScan and pointInfo of a host given positions: their records show them.
  static EDError placedPointScan(st_EDState* state, EDPointScanFunc func, void* data,
                                 EltOpLayer layer);
  static st_EDPointInfo* placedPointInfo(st_EDState* state, st_GCorePoint* point);
  static st_EDPolygonInfo* polyInfo(st_EDState* state, st_GCorePolygon* polygon);
  static const char* polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type);
  static EDError polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                        const char* text);

  static Host* self(st_EDState* state) { return reinterpret_cast<Host*>(state); }
  // The one scan loop of both scans: func(data, show(i)) for every covered
  // element i below `count`, in mesh order, until func answers nonzero.
  template <typename Info, typename Show>
  EDError runScan(bool points, EltOpLayer layer, EDError (*func)(void*, const Info*), void* data,
                  size_t count, const std::vector<uint8_t>& covered, Show show);
  // The members this plug-in has no use for: Refusal<member type>::call<number, answer>
  // records the call of member `number` and returns `answer`.
  template <typename Member>
  struct Refusal;
  void fillUnusedMembers();
  void recordUnused(int member);
  // Notes that the host's own memory ran out in a call; EDERR_NOMEMORY.
  EDError outOfMemory();
  // Note a lookup of a foreign identity; null. Apart, so that a lookup's
  // common path makes no call but the last.
  st_EDPointInfo* refusedPoint();
  st_EDPolygonInfo* refusedPolygon();

  st_MeshEditOp* open(int pointBytes, int polygonBytes, EltOpSelect select);
  void finish(EDError error, int selm);  // done's work
  // How many covered (or, for EDLAYER_ALL, all) elements there are; -1 for a layer it lacks.
  int count(bool points, EltOpLayer layer, int mode);
  // Ends the open edit: identities are refused from now on.
  void close();

  Mesh& mesh_;
  EditElements elements_;      // buffers, identities and the records shown
  LayerCoverage coverage_;     // which elements scans visit
  EditTags tags_;              // the PART tags of the open edit
  st_MeshEditOp op_{};         // handed out by begin; state == this
  bool editOpen_ = false;      // between begin and done
  bool activating_ = false;    // inside activate(); begin is refused otherwise
  CallRecorder recorder_;      // what the plug-in called, during the last activation
  ScanProgress scanProgress_;  // told of the running scan's progress; may be empty
};

}  // namespace standin
