// EditElements: the points and polygons of a mesh as an edit shows them.
//
// Keeps what the mesh lacks and nothing more: each point's buffer of four
// bytes (a point's identity is its address, sixteen to a cache line, so the
// lookups of neighbouring points share lines; its layer is the mesh's), and
// each polygon's buffer of four bytes (a polygon's identity is its
// buffer's address). The polygons' flags are the mesh's own, read in place
// during the edit; a copy of them is made only when the edit's end is about
// to clear the mesh's selection, for what the edit began with. Buffers
// asked for wider than four bytes lie in spill arrays beside them. No record
// is kept per polygon: the st_EDPolygonInfo that a scan or a lookup hands
// out is filled from the mesh's arrays at that call, in one of two records
// (the scan's and the lookup's) that the next call of the same kind refills;
// its point list lies in storage of the same record (for a polygon of more
// than 64 points, in a list made once), so it stays readable while points
// are looked up. Likewise one st_EDPointInfo for the point scan and one for
// lookups, whose position is the caller's coordinates when it gives them
// (0, 0, 0 otherwise). Identities are checked by range: a lookup costs a
// subtraction and a compare. Each call is a few dozen instructions (a
// plug-in makes one per polygon corner, twice over): the lookups and the
// scan's record are compiled into the Host's entry points, where every
// buffer is found by a multiplication set up at open(), and the points of
// triangles and quads are written out, not counted.
//
// A polygon's record has one plain path (showPlainly: every member read from
// the mesh and the edit, as the polygons no fast path takes get it) and three
// fast ones, each kept because it pays: in an edit where every polygon is a
// quad (or a triangle) and all look alike, the record from the polygon's
// number alone; the points of triangles and quads written out; the scan's
// fetch ahead from the number in a mesh of quads (triangles). They must show
// what plainPolygon() shows, member for member. A point's record has one path.
//
// Between open() and close() lookups accept the edit's identities, outside
// none. The mesh's points and polygons must not change while the object
// exists (its tags and selection may, between edits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/MeshEdit.h"
#include "standin/LayerCoverage.h"
#include "standin/Mesh.h"
#include "standin/RecordArray.h"
#include "standin/RecordPrefetch.h"

namespace threads {
class ThreadPool;
}

namespace standin {

class EditElements {
 public:
  // The buffers of `mesh`'s elements, in huge pages when `hugePages` and the
  // system offers them, first touched on `pool`'s workers and the calling
  // thread (not owned; null: on the calling thread alone). Throws
  // std::bad_alloc when they cannot be had.
  EditElements(const Mesh& mesh, bool hugePages, threads::ThreadPool* pool);

  EditElements(const EditElements&) = delete;
  EditElements& operator=(const EditElements&) = delete;

  // Starts an edit: buffers of pointBytes (polygonBytes) bytes, zeroed (a
  // point's first bytes preset as the mesh says), polygons flagged selected
  // as `select` asks among those `coverage` covers. May throw
  // std::bad_alloc (also for buffers beyond the address space), the edit
  // then not open and the last edit's buffers as they were.
  void open(int pointBytes, int polygonBytes, EltOpSelect select, const LayerCoverage& coverage);
  // Ends the edit: no identity is accepted until the next open().
  void close();
  // Where the point records' positions come from: three coordinates per
  // point, read in place while the object exists; null: 0, 0, 0. Only the
  // placed records below show them.
  void setPositions(const double* xyz);

  // The number of the element an identity of the open edit names; false for
  // any other pointer.
  bool pointNumber(const st_GCorePoint* point, uint32_t* number) const;
  bool polygonNumber(const st_GCorePolygon* polygon, uint32_t* number) const;

  // The records of the open edit's scans, refilled by the next call of the same function.
  const st_EDPointInfo* scanPoint(uint32_t point);
  // Also fetches the point records of the polygon `scanAhead` on, for the scan's next callbacks.
  const st_EDPolygonInfo* scanPolygon(uint32_t polygon);
  // The records of the open edit's lookups, refilled by the next call of the
  // same function: of the element that pointNumber (polygonNumber) found for
  // an identity of the open edit (for a point, that identity and its number).
  st_EDPointInfo* lookUpPoint(const st_GCorePoint* identity, uint32_t point);
  // The same records with the point's position from setPositions (not
  // null) written in: the entry points of a host given positions use
  // these, so that the others pay nothing for them.
  const st_EDPointInfo* scanPlacedPoint(uint32_t point);
  st_EDPointInfo* lookUpPlacedPoint(const st_GCorePoint* identity, uint32_t point);
  st_EDPolygonInfo* lookUpPolygon(uint32_t polygon);

  // Whether the open (or last) edit flags the polygon selected.
  bool selected(uint32_t polygon) const {
    return allSelected_ || (flags_[polygon] & EDFLAG_SELECTED) != 0;
  }
  // Whether the user had selected the polygon when the open (or last) edit began.
  bool userSelected(uint32_t polygon) const {
    return flags_ != nullptr && (flags_[polygon] & EDFLAG_SELECTED) != 0;
  }
  // The EDFLAG_* bits the open (or last) edit shows for the polygon.
  int polygonFlags(uint32_t polygon) const {
    return shownFlags_ >= 0 ? shownFlags_ : flags_[polygon] | ruleSelected_;
  }
  // Copies the mesh's polygon flags, which the caller is about to change
  // (the edit being over), so that the members above keep answering for the
  // edit. May throw std::bad_alloc; nothing is then changed.
  void keepFlagsAtBegin();
  // The polygon's record as the plain path makes it, every member from the
  // mesh and the edit's flags, with none of the fast paths the scan and
  // polyInfo take: what they must show. Refilled by the next call.
  const st_EDPolygonInfo* plainPolygon(uint32_t polygon) {
    return showPlainly(polygon, &plainView_);
  }
  // The flags every point carries in the open (or last) edit.
  int pointFlags() const { return pointFlags_; }
  // The first four bytes of an element's buffer in the last edit (0 when it
  // asked for fewer), in native byte order.
  uint32_t pointBuffer(uint32_t point) const;
  uint32_t polygonBuffer(uint32_t polygon) const;
  // Whether the buffers lie in huge pages (asked for, and the system took the advice).
  bool huge() const { return points_.huge() || polygonBuffers_.huge(); }

 private:
  // A point's buffer (when the edit asked for 4 bytes or fewer); the
  // point's identity is its address.
  struct PointRecord {
    alignas(4) unsigned char buffer[4];
  };
  // A polygon of more points than this keeps its point identities in
  // longIdentities_, made once, so that no view needs room for the longest
  // polygon (a face of millions of corners would take that room twice).
  static constexpr uint32_t viewPoints = 64;
  // An st_EDPolygonInfo with room for a point list of viewPoints.
  struct PolygonView {
    st_EDPolygonInfo info{};
    st_GCorePoint* points[viewPoints];  // info.points for polygons of viewPoints or fewer
  };
  // Where a long polygon's identities lie in longIdentities_.
  struct LongPolygon {
    uint32_t polygon;  // the mesh polygon's number
    uint64_t first;    // its first identity's index in longIdentities_
  };

  // The polygon scan fetches the point records of the polygon this many
  // ahead, the first few of them: the callback of a pass looks up every
  // point of its polygon, and in a mesh without order those records lie
  // anywhere.
  static constexpr uint32_t scanAhead = 2;
  static constexpr uint64_t pointsAhead = 8;

  // Fills longPolygons_ and longIdentities_ from the mesh.
  void makeLongPointLists();
  void clearPointBuffers();
  void clearPolygonBuffers(EltOpSelect select, const LayerCoverage& coverage);
  void* pointUserData(uint32_t point) const {
    return pointData_ + size_t{point} * pointDataStride_;
  }
  void* polygonUserData(uint32_t polygon) const {
    return polygonData_ + size_t{polygon} * polygonDataStride_;
  }
  // Where the edit's buffers lie, as open() finds them.
  void placeBuffers();
  st_GCorePoint* pointIdentity(uint32_t point) const {
    return reinterpret_cast<st_GCorePoint*>(pointBase_ + uintptr_t{point} * sizeof(PointRecord));
  }
  // Fills the member `view` with the point (its identity and number); a
  // member known when compiled, so that each caller writes its own view at
  // a fixed place and returns its address as a constant.
  template <st_EDPointInfo EditElements::*view>
  AUTOPARTS_STANDIN_INLINE void showPoint(const st_GCorePoint* identity, uint32_t point);
  // Fills `view` with the polygon and returns its info. A triangle or a quad
  // is written out in place; any other polygon by showPlainly, a call in
  // tail position, so that the common path needs no frame of its own.
  AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* showPolygon(uint32_t polygon, PolygonView* view);
  // The plain path: every member read from the mesh and the edit as it is.
  st_EDPolygonInfo* showPlainly(uint32_t polygon, PolygonView* view);
  // The whole info of a polygon of `size` points in an edit where plainSize_
  // is that size: every member but the points is known from its number alone.
  template <uint32_t size>
  AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* showPlain(uint32_t polygon, PolygonView* view);
  AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* showPlain(uint32_t polygon, PolygonView* view) {
    return plainSize_ == 4 ? showPlain<4>(polygon, view) : showPlain<3>(polygon, view);
  }
  // The members of the info but its point list.
  AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* showMembers(uint32_t polygon, int32_t count,
                                                         PolygonView* view);
  // With alike_, the layer and the flags side by side, in one store.
  AUTOPARTS_STANDIN_INLINE void showAlikeMembers(st_EDPolygonInfo* info) const {
    static_assert(offsetof(st_EDPolygonInfo, flags) == offsetof(st_EDPolygonInfo, layer) + 4,
                  "a polygon record's flags follow its layer");
    std::memcpy(&info->layer, alikeLayerAndFlags_, sizeof alikeLayerAndFlags_);
  }
  // Without alike_, the polygon's own layer, flags, type and surface; returns
  // `info`. A call apart, in tail position, so that the common path needs no frame.
  st_EDPolygonInfo* showOwnMembers(uint32_t polygon, st_EDPolygonInfo* info) const;
  // The identities of the points numbered numbers[i...], each written out
  // (no loop to count), for the records at `base`; and a fetch of those records.
  template <size_t... i>
  static void showPoints(uintptr_t base, const uint32_t* numbers, st_GCorePoint** points,
                         std::index_sequence<i...> /*positions*/) {
    const uint32_t copy[] = {numbers[i]...};
    ((points[i] =
          reinterpret_cast<st_GCorePoint*>(base + uintptr_t{copy[i]} * sizeof(PointRecord))),
     ...);
  }
  template <size_t... i>
  static void prefetchRecords(uintptr_t base, const uint32_t* numbers,
                              std::index_sequence<i...> /*positions*/) {
    (prefetchRecord(
         reinterpret_cast<const void*>(base + uintptr_t{numbers[i]} * sizeof(PointRecord))),
     ...);
  }
  // The identities of a polygon of more than viewPoints points.
  st_GCorePoint* const* longPointList(uint32_t polygon) const;
  AUTOPARTS_STANDIN_INLINE void prefetchPoints(uint32_t polygon) const;

  const Mesh& mesh_;
  RecordArray<PointRecord> points_;        // one per mesh point, in mesh order; never resized
  RecordArray<uint32_t> polygonBuffers_;   // one per mesh polygon, in mesh order; never resized
  const uint8_t* flags_ = nullptr;         // per polygon, EDFLAG_* bits as the last edit began:
                                           // the mesh's own, or flagsAtBegin_'s once kept
  std::vector<uint8_t> flagsAtBegin_;      // empty, or the mesh's flags as the last edit began
  const int32_t* pointLayers_ = nullptr;   // per point, its layer; null: every point on pointLayer_
  int32_t pointLayer_ = 1;                 // every point's layer while pointLayers_ is null
  std::vector<unsigned char> pointSpill_;  // buffers of edits asking for more than 4 bytes
  std::vector<unsigned char> polygonSpill_;  // likewise for polygons
  const uint64_t* starts_ = nullptr;         // the mesh's polygon offsets, from open()
  const uint32_t* numbers_ = nullptr;        // the mesh's polygon point numbers, from open()
  int32_t pointBytes_ = 0;                   // buffer sizes of the last edit
  int32_t polygonBytes_ = 0;
  int pointFlags_ = 0;        // every point's flags in the edit (points carry no selection)
  bool allSelected_ = false;  // every polygon flagged selected in the edit
  int ruleSelected_ = 0;      // EDFLAG_SELECTED when allSelected_, else 0
  int shownFlags_ = -1;       // the flags every polygon shows in the edit, or -1 when they differ
  bool sameLooks_ = true;     // every polygon has the first's type and surface (the views' own)
  uint32_t polygonSize_ = 0;  // the points of every polygon when all have as many; else 0
  bool oneLayer_ = true;      // every polygon lies on firstLayer_
  uint32_t plainSize_ = 0;    // in the edit, 4 (3) when every polygon is a quad (triangle),
                              // alike_, its buffer (1 to 4 bytes) at its identity
  int32_t firstLayer_ = 0;    // the first polygon's layer; 0 without polygons
  bool alike_ = false;        // in the edit, every polygon shows firstLayer_, shownFlags_ and the
                              // views' type and surface
  int32_t alikeLayerAndFlags_[2] = {0, 0};  // with alike_, firstLayer_ and shownFlags_
  unsigned char* pointData_ = nullptr;      // the first point's buffer in the edit; null for none
  size_t pointDataStride_ = 0;              // bytes from a point's buffer to the next one's
  unsigned char* polygonData_ = nullptr;    // the first polygon's buffer in the edit; null for none
  size_t polygonDataStride_ = 0;            // bytes from a polygon's buffer to the next one's
  uintptr_t pointBase_ = 0;                 // address of points_'s first record, from the start
  size_t pointLimit_ = 0;      // offsets from pointBase_ below it are identities; 0 unless open
  uintptr_t polygonBase_ = 0;  // address of polygonBuffers_'s first entry
  size_t polygonLimit_ = 0;    // offsets from polygonBase_ below it are identities; 0 unless open
  const double* positions_ = nullptr;           // three per point shown in the records; null: none
  st_EDPointInfo scanPointView_{};              // what the point scan shows its callback now
  st_EDPointInfo pointView_{};                  // what lookUpPoint returned last
  std::vector<LongPolygon> longPolygons_;       // the polygons of more than viewPoints points
  std::vector<st_GCorePoint*> longIdentities_;  // their point identities, in their order
  PolygonView scanPolygonView_;                 // what the polygon scan shows its callback now
  PolygonView polygonView_;                     // what lookUpPolygon returned last
  PolygonView plainView_;                       // what plainPolygon returned last
};

inline bool EditElements::pointNumber(const st_GCorePoint* point, uint32_t* number) const {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(point) - pointBase_;
  if (offset >= pointLimit_ || offset % sizeof(PointRecord) != 0) return false;
  *number = static_cast<uint32_t>(offset / sizeof(PointRecord));
  return true;
}

inline bool EditElements::polygonNumber(const st_GCorePolygon* polygon, uint32_t* number) const {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(polygon) - polygonBase_;
  if (offset >= polygonLimit_ || offset % sizeof(uint32_t) != 0) return false;
  *number = static_cast<uint32_t>(offset / sizeof(uint32_t));
  return true;
}

AUTOPARTS_STANDIN_INLINE st_EDPointInfo* EditElements::lookUpPoint(const st_GCorePoint* identity,
                                                                   uint32_t point) {
  showPoint<&EditElements::pointView_>(identity, point);
  return &pointView_;
}

AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* EditElements::lookUpPolygon(uint32_t polygon) {
  // The caller reads the buffer next: its line comes while the point list is made.
  if (plainSize_ != 0) {
    prefetchRecord(reinterpret_cast<const void*>(polygonBase_ + uintptr_t{polygon} * 4));
    return showPlain(polygon, &polygonView_);
  }
  prefetchRecord(polygonUserData(polygon));
  return showPolygon(polygon, &polygonView_);
}

AUTOPARTS_STANDIN_INLINE const st_EDPointInfo* EditElements::scanPoint(uint32_t point) {
  showPoint<&EditElements::scanPointView_>(pointIdentity(point), point);
  return &scanPointView_;
}

AUTOPARTS_STANDIN_INLINE const st_EDPointInfo* EditElements::scanPlacedPoint(uint32_t point) {
  showPoint<&EditElements::scanPointView_>(pointIdentity(point), point);
  std::memcpy(scanPointView_.position, positions_ + size_t{3} * point, sizeof(double[3]));
  return &scanPointView_;
}

AUTOPARTS_STANDIN_INLINE st_EDPointInfo* EditElements::lookUpPlacedPoint(
    const st_GCorePoint* identity, uint32_t point) {
  showPoint<&EditElements::pointView_>(identity, point);
  std::memcpy(pointView_.position, positions_ + size_t{3} * point, sizeof(double[3]));
  return &pointView_;
}

template <st_EDPointInfo EditElements::*view>
AUTOPARTS_STANDIN_INLINE void EditElements::showPoint(const st_GCorePoint* identity,
                                                      uint32_t point) {
  // The usual buffer of 1 to 4 bytes is the record itself; the layer is the mesh's.
  st_EDPointInfo& info = this->*view;
  info.pnt = const_cast<st_GCorePoint*>(identity);
  info.userData = pointUserData(point);
  info.layer = pointLayers_ == nullptr ? pointLayer_ : pointLayers_[point];
  info.flags = pointFlags_;
}

AUTOPARTS_STANDIN_INLINE const st_EDPolygonInfo* EditElements::scanPolygon(uint32_t polygon) {
  prefetchPoints(polygon + scanAhead);
  return showPolygon(polygon, &scanPolygonView_);
}

AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* EditElements::showPolygon(uint32_t polygon,
                                                                     PolygonView* view) {
  if (plainSize_ != 0) return showPlain(polygon, view);
  // Polygons of one size start where their number says: no offset to wait for.
  const uint64_t start = polygonSize_ != 0 ? uint64_t{polygon} * polygonSize_ : starts_[polygon];
  const auto count =
      static_cast<int32_t>(polygonSize_ != 0 ? polygonSize_ : starts_[polygon + 1] - start);
  // Triangles and quads, most of every mesh, without a loop to count.
  if (count == 4) {
    showPoints(pointBase_, numbers_ + start, view->points, std::make_index_sequence<4>());
  } else if (count == 3) {
    showPoints(pointBase_, numbers_ + start, view->points, std::make_index_sequence<3>());
  } else {
    return showPlainly(polygon, view);
  }
  view->info.points = view->points;
  return showMembers(polygon, count, view);
}

template <uint32_t size>
AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* EditElements::showPlain(uint32_t polygon,
                                                                   PolygonView* view) {
  showPoints(pointBase_, numbers_ + uint64_t{polygon} * size, view->points,
             std::make_index_sequence<size>());
  auto* buffer = reinterpret_cast<st_GCorePolygon*>(polygonBase_ + uintptr_t{polygon} * 4);
  st_EDPolygonInfo& info = view->info;
  info.pol = buffer;
  info.userData = buffer;
  showAlikeMembers(&info);
  info.numPnts = static_cast<int32_t>(size);
  info.points = view->points;
  return &info;
}

AUTOPARTS_STANDIN_INLINE st_EDPolygonInfo* EditElements::showMembers(uint32_t polygon,
                                                                     int32_t count,
                                                                     PolygonView* view) {
  st_EDPolygonInfo& info = view->info;
  info.pol =
      reinterpret_cast<st_GCorePolygon*>(polygonBase_ + uintptr_t{polygon} * sizeof(uint32_t));
  info.userData = polygonUserData(polygon);
  info.numPnts = count;
  if (!alike_) return showOwnMembers(polygon, &info);
  showAlikeMembers(&info);
  return &info;
}

AUTOPARTS_STANDIN_INLINE void EditElements::prefetchPoints(uint32_t polygon) const {
  if (polygon >= polygonBuffers_.size()) return;
  // Quads of a mesh of quads (triangles of one of triangles) start where their number says: no
  // offset to read, no loop.
  if (polygonSize_ == 4) {
    prefetchRecords(pointBase_, numbers_ + uint64_t{polygon} * 4, std::make_index_sequence<4>());
    return;
  }
  if (polygonSize_ == 3) {
    prefetchRecords(pointBase_, numbers_ + uint64_t{polygon} * 3, std::make_index_sequence<3>());
    return;
  }
  const uint64_t start = polygonSize_ != 0 ? uint64_t{polygon} * polygonSize_ : starts_[polygon];
  const uint64_t end = polygonSize_ != 0 ? start + polygonSize_ : starts_[polygon + 1];
  const uint64_t last = end - start < pointsAhead ? end : start + pointsAhead;
  for (uint64_t i = start; i < last; ++i) prefetchRecord(points_.data() + numbers_[i]);
}

}  // namespace standin
