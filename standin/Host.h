// Host: the stand-in for the modelling host's mesh-edit interface.
//
// It presents one Mesh to a plug-in exactly as the host's "MeshDataEdit"
// class does: an activation receives the begin function, begin opens an
// edit over the mesh with per-element buffers, the scans visit the points
// and polygons of the foreground layers in mesh order, and `done` keeps the
// edit's tag changes (error 0) or discards them (any other code). It fills
// the host's whole mesh-edit record: the operations this plug-in uses work,
// pointCount and polyCount answer truthfully, and every other member
// records its call (CallCounts::unused) and fails as the host does with
// arguments it cannot use (EDERR_BADARGS, a null identity, 0). Begin's
// selection mode follows the host's rule: EDSELECT_GLOBAL flags every
// element selected, EDSELECT_USER the user's selection, or every element
// when the user selected none of the covered ones, EDSELECT_DIRECT the
// user's selection as it is.
//
// Identities lead straight to records (a point's or polygon's identity is
// the address of its record, buffer beside it), so pointInfo and polyInfo
// cost a range check. Records are laid out in scan order and kept small: a
// point's is 8 bytes (its buffer and layer), and pointInfo shows it through
// one st_EDPointInfo that the next pointInfo call refills; a polygon's holds
// its buffer, its info and then its point identities; with hugePageRecords
// they lie in transparent huge pages where the system offers them (see
// HugePages.h). The polygon scan fetches the point records of the next
// polygon ahead while its callback works on the current one. Tag texts the
// edit sets are interned once, in the edit's own table, which `done` hands
// to the mesh whole; the ids of short texts come from a ShortTextCache. A CallRecorder counts and
// times the plug-in's calls (one increment per call): everything the plug-in did stays visible
// afterwards (call counts, per-scan counts, done's arguments) beside the last edit's buffers. One
// Host serves one thread; the mesh's points and polygons must not change while the Host exists (its
// tags and selection may).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/ModuleDescriptor.h"
#include "standin/CallRecorder.h"
#include "standin/Mesh.h"
#include "standin/Module.h"
#include "standin/RecordArray.h"
#include "standin/ShortTextCache.h"

namespace standin {

// Told now and then while a scan runs: the scan's place among the
// activation's scans (0 for the first), whether it visits points or
// polygons, and how far it has come through the mesh's elements of that
// kind (`done` of `total`).
using ScanProgress = std::function<void(size_t scan, bool points, uint64_t done, uint64_t total)>;

class Host {
 public:
  // A host over `mesh`; its records in huge pages when `hugePageRecords`
  // and the system offers them, else in ordinary memory, built on up to
  // `threads` threads (the records are the same whatever their number).
  explicit Host(Mesh& mesh, bool hugePageRecords = false, unsigned threads = 1);
  ~Host();

  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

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

  Mesh& mesh() { return mesh_; }
  // Whether the records lie in huge pages (asked for, and the system took the advice).
  bool hugePageRecords() const { return points_.huge() || polygonArena_.huge(); }

  static constexpr int hostVersion = 3;  // the "MeshDataEdit" version this host offers

 private:
  // A point's record; the point's identity is its address. Eight records to
  // a cache line, so that the lookups of neighbouring points share lines.
  // The st_EDPointInfo that scans and pointInfo hand out is assembled from
  // it (see pointView_, scanPointView_).
  struct PointRecord {
    alignas(4) unsigned char buffer[4];  // the point's buffer when begin asked for 4 bytes or fewer
    int32_t layer;                       // the mesh point's layer
  };
  // A polygon's record; the polygon's identity is the address of its info.
  // Records lie back to back in scan order in polygonArena_, each followed
  // by its info.numPnts point identities. The buffer comes first so that
  // what every lookup reads (buffer, info.pol, info.userData) spans 24
  // bytes, which rarely straddle two cache lines.
  struct PolygonRecord {
    alignas(
        8) unsigned char buffer[4];  // the polygon's buffer when begin asked for 4 bytes or fewer
    uint32_t number;                 // the mesh polygon's number
    st_EDPolygonInfo info;           // what scans and polyInfo show; info.pol is &info
  };
  static constexpr size_t recordWords = sizeof(PolygonRecord) / sizeof(uint64_t);
  static_assert(sizeof(PolygonRecord) % sizeof(uint64_t) == 0, "records stay 8-byte aligned");

  // The C entry points the plug-in is handed; state is the Host itself.
  static st_MeshEditOp* begin(int pointBytes, int polygonBytes, EltOpSelect select);
  static void* global(const char* serviceName, int useMode);
  static void done(st_EDState* state, EDError error, int selm);
  static int pointCount(st_EDState* state, EltOpLayer layer, int mode);
  static int polyCount(st_EDState* state, EltOpLayer layer, int mode);
  static EDError pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer);
  static EDError polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer);
  static st_EDPointInfo* pointInfo(st_EDState* state, st_GCorePoint* point);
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

  st_MeshEditOp* open(int pointBytes, int polygonBytes, EltOpSelect select);
  // Sets every polygon's selected flag as `select` asks; the points' flag for all of them.
  void setSelection(EltOpSelect select);
  // Zeroes every point's buffer in its record and puts the mesh's presets, if
  // any, into the first min(pointSize, 4) bytes of each point's buffer.
  void clearPointBuffers(size_t pointSize);
  void finish(EDError error, int selm);  // done's work
  // How many covered (or, for EDLAYER_ALL, all) elements there are; -1 for a layer it lacks.
  int count(bool points, EltOpLayer layer, int mode);
  PointRecord* pointRecord(st_GCorePoint* point);
  PolygonRecord* polygonRecord(st_GCorePolygon* polygon);
  // Sets the ranges that lookups accept: the records while an edit is open, nothing otherwise.
  void setLookupLimits(bool open);
  // The point's buffer in the open edit: in its record, in pointSpill_, or none.
  void* pointUserData(const PointRecord* record);
  // Fills `view` with what the host shows of the point.
  void showPoint(PointRecord* record, st_EDPointInfo* view);
  const std::string& tagText(int32_t id) const;
  // The edit's id of `text`, added to editTags_ when neither table holds it.
  int32_t tagId(const char* text);
  void updateCoverage();
  // Builds the records of polygons [begin, end) in their places in polygonArena_.
  void buildPolygonRecords(uint32_t begin, uint32_t end);

  Mesh& mesh_;
  RecordArray<PointRecord> points_;       // one per mesh point, in mesh order; never resized
  RecordArray<uint64_t> polygonArena_;    // the polygon records and their identities; never resized
  std::vector<PolygonRecord*> polygons_;  // polygon number -> its record in polygonArena_
  std::vector<uint8_t> pointCovered_;     // per point, 1 when scans visit it
  std::vector<uint8_t> polygonCovered_;   // per polygon, 1 when scans visit it
  bool allCovered_ = true;                // every element is covered (scans skip no test)
  std::vector<int32_t> foreground_;       // covered layers; empty means all
  std::vector<unsigned char> pointSpill_;  // buffers of begins asking for more than 4 bytes
  std::vector<unsigned char> polygonSpill_;
  int32_t pointBytes_ = 0;  // buffer sizes of the last edit
  int32_t polygonBytes_ = 0;
  int pointFlags_ = 0;          // every point's flags in the open edit (points carry no selection)
  uintptr_t pointBase_ = 0;     // address of points_'s first record
  size_t pointLimit_ = 0;       // offsets from pointBase_ below it are records; 0 unless open
  uintptr_t polygonBase_ = 0;   // address of the first record's info in polygonArena_
  size_t polygonLimit_ = 0;     // offsets from polygonBase_ below it may be infos; 0 unless open
  st_EDPointInfo pointView_{};  // what pointInfo returned last; valid until its next call
  st_EDPointInfo scanPointView_{};  // what the point scan shows its callback now

  st_MeshEditOp op_{};               // handed out by begin; state == this
  bool editOpen_ = false;            // between begin and done
  bool activating_ = false;          // inside activate(); begin is refused otherwise
  int32_t tagBase_ = 0;              // the mesh's tag count at begin; ids from it are editTags_'s
  TagTable editTags_;                // texts the edit set that the mesh's table lacks
  std::vector<int32_t> editTagIds_;  // per polygon, the edit's view of its tag
  int32_t lastSetId_ = TagTable::none;  // id of the text polTag set last (a cache)
  std::string lastSetText_;             // that text, when lastSetId_ is not none
  ShortTextCache shortTexts_;           // ids of the short texts of the open edit
  CallRecorder recorder_;               // what the plug-in called, during the last activation
  ScanProgress scanProgress_;           // told of the running scan's progress; may be empty
};

}  // namespace standin
