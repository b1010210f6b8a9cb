#include "standin/EditElements.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "threads/ThreadPool.h"

namespace standin {

namespace {

// The bytes of a spill array of `count` buffers of `bytes` each (none for
// buffers of 4 bytes or fewer, which lie in the records); more than the
// address space holds is memory the host lacks: std::bad_alloc.
size_t spillBytes(int bytes, size_t count) {
  const auto size = static_cast<size_t>(bytes);
  if (size <= 4) return 0;
  if (count > SIZE_MAX / size) throw std::bad_alloc();
  return size * count;
}

}  // namespace

EditElements::EditElements(const Mesh& mesh, bool hugePages, threads::ThreadPool* pool)
    : mesh_(mesh),
      points_(mesh.pointCount(), hugePages),
      polygonBuffers_(mesh.polygonCount(), hugePages) {
  pointBase_ = reinterpret_cast<uintptr_t>(points_.data());
  const uint32_t polygonCount = mesh.polygonCount();
  // A first touch of the buffers, so that begin finds them mapped.
  const auto touchPoints = [this](size_t begin, size_t end) {
    std::memset(points_.data() + begin, 0, (end - begin) * sizeof(PointRecord));
  };
  const auto touchPolygons = [this](size_t begin, size_t end) {
    std::memset(polygonBuffers_.data() + begin, 0, (end - begin) * sizeof(uint32_t));
  };
  if (pool == nullptr) {
    // An empty mesh has no buffer to touch.
    if (mesh.pointCount() > 0) touchPoints(0, mesh.pointCount());
    if (polygonCount > 0) touchPolygons(0, polygonCount);
  } else {
    const size_t runs = size_t{pool->workers()} + 1;
    pool->forEachRange(mesh.pointCount(), runs, touchPoints);
    pool->forEachRange(polygonCount, runs, touchPolygons);
  }
  // Whether a lookup can show one layer without reading the mesh's, and
  // find the point list without reading its offset (every polygon of one size).
  firstLayer_ = polygonCount == 0 ? 0 : mesh.polygonLayer(0);
  polygonSize_ = polygonCount == 0 ? 0 : mesh.polygonSize(0);
  for (uint32_t q = 0; q < polygonCount; ++q) {
    oneLayer_ = oneLayer_ && mesh.polygonLayer(q) == firstLayer_;
    if (mesh.polygonSize(q) != polygonSize_) polygonSize_ = 0;
  }
  // Whether every polygon is of the first one's type and surface, which the views then hold.
  const EDTagType firstType = polygonCount == 0 ? ED_TAG_FACE : mesh.type(0);
  const int32_t firstSurface = polygonCount == 0 ? TagTable::none : mesh.surfaceId(0);
  for (uint32_t q = 0; q < polygonCount && !mesh.plainFaces() && sameLooks_; ++q) {
    sameLooks_ = mesh.type(q) == firstType && mesh.surfaceId(q) == firstSurface;
  }
  makeLongPointLists();
  // The views' members that never change when every polygon looks the same.
  for (PolygonView* view : {&scanPolygonView_, &polygonView_}) {
    view->info.surface =
        polygonCount == 0 ? Mesh::defaultSurface().c_str() : mesh.surface(0).c_str();
    view->info.type = firstType;
  }
  for (st_EDPointInfo* view : {&scanPointView_, &pointView_}) {
    // At the origin unless positions are given; the edit has no current vertex map.
    view->position[0] = view->position[1] = view->position[2] = 0.0;
    view->vmapVec = nullptr;
  }
  close();
}

void EditElements::setPositions(const double* xyz) {
  positions_ = xyz;
  // Without positions every record shows the origin again.
  if (xyz != nullptr) return;
  for (st_EDPointInfo* view : {&scanPointView_, &pointView_}) {
    view->position[0] = view->position[1] = view->position[2] = 0.0;
  }
}

void EditElements::makeLongPointLists() {
  uint64_t positions = 0;
  for (uint32_t q = 0; q < mesh_.polygonCount(); ++q) {
    const uint32_t size = mesh_.polygonSize(q);
    if (size <= viewPoints) continue;
    longPolygons_.push_back(LongPolygon{q, positions});
    positions += size;
  }
  longIdentities_.resize(positions);
  for (const LongPolygon& polygon : longPolygons_) {
    const uint32_t* numbers = mesh_.polygonPoints(polygon.polygon);
    for (uint32_t i = 0; i < mesh_.polygonSize(polygon.polygon); ++i) {
      longIdentities_[polygon.first + i] = pointIdentity(numbers[i]);
    }
  }
}

st_GCorePoint* const* EditElements::longPointList(uint32_t polygon) const {
  // Sorted by polygon: a binary search, for the rare polygons this long.
  const auto it = std::lower_bound(
      longPolygons_.begin(), longPolygons_.end(), polygon,
      [](const LongPolygon& entry, uint32_t number) { return entry.polygon < number; });
  assert(it != longPolygons_.end() && it->polygon == polygon && "a polygon of a long list");
  return longIdentities_.data() + it->first;
}

st_EDPolygonInfo* EditElements::showPlainly(uint32_t polygon, PolygonView* view) {
  st_EDPolygonInfo& info = view->info;
  // The point list in the view's own storage, or the long polygon's made once.
  const uint32_t count = mesh_.polygonSize(polygon);
  const uint32_t* numbers = mesh_.polygonPoints(polygon);
  if (count <= viewPoints) {
    for (uint32_t i = 0; i < count; ++i) view->points[i] = pointIdentity(numbers[i]);
    info.points = view->points;
  } else {
    info.points = longPointList(polygon);
  }
  info.numPnts = static_cast<int32_t>(count);
  // The other members, each from the mesh or the edit.
  info.pol = reinterpret_cast<st_GCorePolygon*>(&polygonBuffers_[polygon]);
  const size_t bytes = static_cast<size_t>(polygonBytes_);
  info.userData = bytes == 0  ? nullptr
                  : bytes > 4 ? static_cast<void*>(polygonSpill_.data() + polygon * bytes)
                              : static_cast<void*>(&polygonBuffers_[polygon]);
  info.layer = mesh_.polygonLayer(polygon);
  info.flags = flags_[polygon] | ruleSelected_;
  info.surface = mesh_.surface(polygon).c_str();
  info.type = mesh_.type(polygon);
  return &info;
}

st_EDPolygonInfo* EditElements::showOwnMembers(uint32_t polygon, st_EDPolygonInfo* info) const {
  info->layer = oneLayer_ ? firstLayer_ : mesh_.polygonLayer(polygon);
  info->flags = polygonFlags(polygon);
  if (sameLooks_) return info;
  info->surface = mesh_.surface(polygon).c_str();
  info->type = mesh_.type(polygon);
  return info;
}

void EditElements::open(int pointBytes, int polygonBytes, EltOpSelect select,
                        const LayerCoverage& coverage) {
  // The wide buffers made before anything changes, so that an edit that
  // cannot have them leaves the last one as it was.
  std::vector<unsigned char> pointSpill(spillBytes(pointBytes, points_.size()), 0);
  std::vector<unsigned char> polygonSpill(spillBytes(polygonBytes, polygonBuffers_.size()), 0);
  pointSpill_.swap(pointSpill);
  polygonSpill_.swap(polygonSpill);
  pointBytes_ = pointBytes;
  polygonBytes_ = polygonBytes;
  placeBuffers();
  starts_ = mesh_.polygonStarts();
  numbers_ = mesh_.allPolygonPoints();
  std::vector<uint8_t>().swap(flagsAtBegin_);
  flags_ = mesh_.allPolygonFlags();
  pointLayers_ = mesh_.pointLayers().empty() ? nullptr : mesh_.pointLayers().data();
  pointLayer_ = mesh_.pointLayer(0);
  clearPointBuffers();
  clearPolygonBuffers(select, coverage);
  // The mesh holds no selection of points, so the user selected none of them.
  pointFlags_ = select == EDSELECT_DIRECT ? 0 : EDFLAG_SELECTED;
  // A mesh of quads (triangles) alone, as many are, on one layer, all alike: a record is
  // known from the polygon's number alone.
  alike_ = oneLayer_ && shownFlags_ >= 0 && sameLooks_;
  alikeLayerAndFlags_[0] = firstLayer_;
  alikeLayerAndFlags_[1] = shownFlags_;
  const bool plain =
      (polygonSize_ == 4 || polygonSize_ == 3) && alike_ && polygonBytes > 0 && polygonBytes <= 4;
  plainSize_ = plain ? polygonSize_ : 0;
  // Lookups accept the edit's identities.
  pointBase_ = reinterpret_cast<uintptr_t>(points_.data());
  pointLimit_ = points_.size() * sizeof(PointRecord);
  polygonBase_ = reinterpret_cast<uintptr_t>(polygonBuffers_.data());
  polygonLimit_ = polygonBuffers_.size() * sizeof(uint32_t);
}

void EditElements::placeBuffers() {
  // Buffers of 1 to 4 bytes lie in the records (a point's is its record), wider ones in the
  // spill arrays; an edit that asked for none gets null for every element.
  const auto pointSize = static_cast<size_t>(pointBytes_);
  const auto polygonSize = static_cast<size_t>(polygonBytes_);
  if (pointSize == 0) {
    pointData_ = nullptr, pointDataStride_ = 0;
  } else if (pointSize <= 4) {
    static_assert(offsetof(PointRecord, buffer) == 0, "a point's buffer starts its record");
    pointData_ = reinterpret_cast<unsigned char*>(points_.data());
    pointDataStride_ = sizeof(PointRecord);
  } else {
    pointData_ = pointSpill_.data(), pointDataStride_ = pointSize;
  }
  if (polygonSize == 0) {
    polygonData_ = nullptr, polygonDataStride_ = 0;
  } else if (polygonSize <= 4) {
    polygonData_ = reinterpret_cast<unsigned char*>(polygonBuffers_.data());
    polygonDataStride_ = sizeof(uint32_t);
  } else {
    polygonData_ = polygonSpill_.data(), polygonDataStride_ = polygonSize;
  }
}

void EditElements::keepFlagsAtBegin() {
  if (!flagsAtBegin_.empty() || polygonBuffers_.size() == 0) return;
  flagsAtBegin_.assign(flags_, flags_ + polygonBuffers_.size());
  flags_ = flagsAtBegin_.data();
}

void EditElements::close() {
  pointLimit_ = 0;
  polygonLimit_ = 0;
}

void EditElements::clearPointBuffers() {
  PointRecord* const records = points_.data();
  const size_t count = points_.size();
  if (!mesh_.hasPointPresets()) {
    for (size_t p = 0; p < count; ++p) std::memset(records[p].buffer, 0, sizeof records[p].buffer);
    return;
  }
  // A test's presets: the first bytes of each buffer, wherever it lies.
  const size_t pointSize = static_cast<size_t>(pointBytes_);
  for (uint32_t p = 0; p < count; ++p) {
    const uint32_t preset = mesh_.pointBufferPreset(p);
    std::memset(records[p].buffer, 0, sizeof records[p].buffer);
    if (pointSize > 0) std::memcpy(pointUserData(p), &preset, std::min<size_t>(pointSize, 4));
  }
}

void EditElements::clearPolygonBuffers(EltOpSelect select, const LayerCoverage& coverage) {
  // One pass: each buffer zeroed, whether the user selected any of the
  // covered polygons, and which bits some (every) polygon carries.
  uint32_t* const buffers = polygonBuffers_.data();
  const size_t count = polygonBuffers_.size();
  bool anySelected = false;
  int someFlags = 0;
  int everyFlags = Mesh::polygonFlagBits;
  for (uint32_t q = 0; q < count; ++q) {
    const int flags = flags_[q];
    buffers[q] = 0;
    anySelected = anySelected || ((flags & EDFLAG_SELECTED) != 0 && coverage.polygon(q));
    someFlags |= flags;
    everyFlags &= flags;
  }
  // Global, or the user's selection when it is empty: every polygon counts as
  // selected; and when every polygon shows the same flags, lookups read none.
  allSelected_ = select == EDSELECT_GLOBAL || (select == EDSELECT_USER && !anySelected) ||
                 (everyFlags & EDFLAG_SELECTED) != 0;
  ruleSelected_ = allSelected_ ? EDFLAG_SELECTED : 0;
  const bool sameFlags = count > 0 && (someFlags | ruleSelected_) == (everyFlags | ruleSelected_);
  shownFlags_ = sameFlags ? everyFlags | ruleSelected_ : -1;
}

uint32_t EditElements::pointBuffer(uint32_t point) const {
  if (pointBytes_ < 4) return 0;
  const void* buffer = pointBytes_ == 4 ? static_cast<const void*>(points_[point].buffer)
                                        : pointSpill_.data() + size_t{point} * pointBytes_;
  uint32_t value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

uint32_t EditElements::polygonBuffer(uint32_t polygon) const {
  if (polygonBytes_ < 4) return 0;
  const void* buffer = polygonBytes_ == 4 ? static_cast<const void*>(&polygonBuffers_[polygon])
                                          : polygonSpill_.data() + size_t{polygon} * polygonBytes_;
  uint32_t value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

}  // namespace standin
