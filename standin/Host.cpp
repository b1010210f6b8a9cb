#include "standin/Host.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>

#include "standin/ParallelRanges.h"

namespace standin {

namespace {

// The host whose activation is running on this thread; begin has no
// context argument, so it finds its host here.
thread_local Host* activeHost = nullptr;

// Counts one call where calls are being counted now: in the running scan's
// counts, or in those of the calls outside scans. One increment per call;
// the totals are summed when the activation ends.
#define COUNT_CALL(host, field) (++(host)->recorder_.counts().field)

// The names of the mesh-edit record's members, by their 1-based number.
constexpr const char* memberNames[] = {
    "",          "state",     "layerNum",  "done",       "pointCount", "polyCount",
    "pointScan", "polyScan",  "pointInfo", "polyInfo",   "polyNormal", "addPoint",
    "addFace",   "addCurve",  "addQuad",   "addTri",     "addPatch",   "remPoint",
    "remPoly",   "pntMove",   "polSurf",   "polPnts",    "polFlag",    "polTag",
    "pntVMap",   "addPoly",   "addIPnt",   "initUV",     "pointVSet",  "pointVGet",
    "polyTag",   "pntSelect", "polSelect", "pointVPGet", "pointVEval", "pntVPMap",
};

// The polygon scan fetches the point records of the polygon this many ahead,
// the first few of them: the callback of a pass looks up every point of its
// polygon, and in a mesh without order those records lie anywhere.
constexpr size_t scanAhead = 2;
constexpr int32_t pointsAhead = 8;

// A hint that the point records of `info` will be read soon; changes nothing.
void prefetchPoints(const st_EDPolygonInfo& info) {
#if defined(__GNUC__) || defined(__clang__)
  const int32_t count = info.numPnts < pointsAhead ? info.numPnts : pointsAhead;
  for (int32_t i = 0; i < count; ++i) __builtin_prefetch(info.points[i], 0, 3);
#else
  static_cast<void>(info);
#endif
}

// What the stand-in shows as every polygon's surface: Modeler's default one.
constexpr const char* defaultSurface = "Default";

}  // namespace

Host::Host(Mesh& mesh, bool hugePageRecords, unsigned threads)
    : mesh_(mesh), shortTexts_(mesh.polygonCount()) {
  const uint32_t pointCount = mesh.pointCount();
  const uint32_t polygonCount = mesh.polygonCount();
  points_ = RecordArray<PointRecord>(pointCount, hugePageRecords);
  polygonArena_ =
      RecordArray<uint64_t>(recordWords * polygonCount + mesh.positionCount(), hugePageRecords);
  polygons_.resize(polygonCount);
  // Every record's place is known from the mesh alone: runs of them are built at once.
  forEachRange(pointCount, threads, [this](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p)
      points_[p].layer = mesh_.pointLayer(static_cast<uint32_t>(p));
  });
  forEachRange(polygonCount, threads, [this](size_t begin, size_t end) {
    buildPolygonRecords(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
  });
  updateCoverage();

  op_.state = reinterpret_cast<st_EDState*>(this);
  op_.layerNum = 1;
  op_.done = &Host::done;
  op_.pointCount = &Host::pointCount;
  op_.polyCount = &Host::polyCount;
  op_.pointScan = &Host::pointScan;
  op_.polyScan = &Host::polyScan;
  op_.pointInfo = &Host::pointInfo;
  op_.polyInfo = &Host::polyInfo;
  op_.polyTag = &Host::polyTag;
  op_.polTag = &Host::polTag;
  fillUnusedMembers();
}

void Host::buildPolygonRecords(uint32_t begin, uint32_t end) {
  // A polygon's record lies after those of the polygons and identities before it.
  const uint64_t* starts = mesh_.polygonStarts();
  for (uint32_t q = begin; q < end; ++q) {
    uint64_t* at = polygonArena_.data() + recordWords * q + starts[q];
    auto* record = reinterpret_cast<PolygonRecord*>(at);
    const uint32_t size = mesh_.polygonSize(q);
    const uint32_t* numbers = mesh_.polygonPoints(q);
    auto** identity = reinterpret_cast<st_GCorePoint**>(at + recordWords);
    for (uint32_t i = 0; i < size; ++i) {
      identity[i] = reinterpret_cast<st_GCorePoint*>(&points_[numbers[i]]);
    }
    record->info.pol = reinterpret_cast<st_GCorePolygon*>(&record->info);
    record->info.userData = nullptr;
    record->info.layer = mesh_.polygonLayer(q);
    record->info.flags = 0;
    record->info.numPnts = static_cast<int>(size);
    record->info.points = identity;
    record->info.surface = defaultSurface;
    record->info.type = ED_TAG_FACE;
    record->number = q;
    polygons_[q] = record;
  }
}

Host::~Host() {
  assert(!activating_ && "Host destroyed during an activation");
}

void Host::setForegroundLayers(const std::vector<int32_t>& layers) {
  assert(!activating_ && "layers change between activations only");
  foreground_ = layers;
  if (foreground_.empty()) foreground_.push_back(0);  // no layer: nothing covered
  updateCoverage();
}

void Host::setAllLayersForeground() {
  foreground_.clear();
  updateCoverage();
}

void Host::updateCoverage() {
  // One hash lookup per element, whatever the number of foreground layers.
  const std::unordered_set<int32_t> foreground(foreground_.begin(), foreground_.end());
  auto covered = [this, &foreground](int32_t layer) {
    return foreground_.empty() || foreground.count(layer) != 0;
  };
  pointCovered_.assign(points_.size(), 1);
  polygonCovered_.assign(polygons_.size(), 1);
  allCovered_ = true;
  for (size_t p = 0; p < points_.size(); ++p) {
    if (!covered(points_[p].layer)) pointCovered_[p] = 0, allCovered_ = false;
  }
  for (size_t q = 0; q < polygons_.size(); ++q) {
    if (!covered(polygons_[q]->info.layer)) polygonCovered_[q] = 0, allCovered_ = false;
  }
}

bool Host::pointCovered(uint32_t point) const {
  return pointCovered_[point] != 0;
}

bool Host::polygonCovered(uint32_t polygon) const {
  return polygonCovered_[polygon] != 0;
}

ActivationReport Host::activate(const Module& module, int version) {
  return activate(module.server().activate, version);
}

ActivationReport Host::activate(ActivateFunc activation, int version) {
  assert(activation != nullptr && "activation function required");
  assert(activeHost == nullptr && "one activation per thread at a time");
  recorder_.startActivation();
  activeHost = this;
  activating_ = true;
  // For "MeshDataEdit" the class's argument is the begin function.
  const int returned =
      activation(version, &Host::global, reinterpret_cast<void*>(&Host::begin), nullptr);
  activating_ = false;
  activeHost = nullptr;
  recorder_.finishActivation(returned);
  // A plug-in that returns without ending its edit leaves nothing behind.
  if (editOpen_) {
    editOpen_ = false;
    setLookupLimits(false);
    recorder_.report().committed = false;
  }
  return recorder_.report();
}

uint32_t Host::pointBuffer(uint32_t point) const {
  if (pointBytes_ < 4) return 0;
  const void* buffer = pointBytes_ <= 4 ? static_cast<const void*>(points_[point].buffer)
                                        : pointSpill_.data() + size_t{point} * pointBytes_;
  uint32_t value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

uint32_t Host::polygonBuffer(uint32_t polygon) const {
  if (polygonBytes_ < 4) return 0;
  uint32_t value;
  std::memcpy(&value, polygons_[polygon]->info.userData, sizeof value);
  return value;
}

st_MeshEditOp* Host::begin(int pointBytes, int polygonBytes, EltOpSelect select) {
  Host* host = activeHost;
  if (host == nullptr) return nullptr;
  const auto start = CallRecorder::Clock::now();
  // No exception crosses into the plug-in: an edit that cannot be had is null.
  st_MeshEditOp* op = nullptr;
  try {
    op = host->open(pointBytes, polygonBytes, select);
  } catch (const std::bad_alloc&) {
    host->outOfMemory();
  }
  host->recorder_.addBeginTime(start);
  return op;
}

st_MeshEditOp* Host::open(int pointBytes, int polygonBytes, EltOpSelect select) {
  COUNT_CALL(this, begin);
  if (editOpen_ || pointBytes < 0 || polygonBytes < 0 || select < EDSELECT_GLOBAL ||
      select > EDSELECT_DIRECT) {
    recorder_.refused();
    return nullptr;
  }
  ActivationReport& report = recorder_.report();
  report.pointBufferBytes = pointBytes;
  report.polygonBufferBytes = polygonBytes;
  report.beginSelm = select;
  pointBytes_ = pointBytes;
  polygonBytes_ = polygonBytes;

  // Fresh buffers, each record touched once: zero, or the test's preset for points.
  const auto pointSize = static_cast<size_t>(pointBytes);
  const auto polygonSize = static_cast<size_t>(polygonBytes);
  pointSpill_.assign(pointSize > 4 ? pointSize * points_.size() : 0, 0);
  polygonSpill_.assign(polygonSize > 4 ? polygonSize * polygons_.size() : 0, 0);
  clearPointBuffers(pointSize);
  for (size_t q = 0; q < polygons_.size(); ++q) {
    PolygonRecord& record = *polygons_[q];
    std::memset(record.buffer, 0, sizeof record.buffer);
    record.info.userData = polygonSize == 0  ? nullptr
                           : polygonSize > 4 ? polygonSpill_.data() + q * polygonSize
                                             : record.buffer;
  }
  setSelection(select);

  // The edit sees the mesh's tags; texts it adds wait in editTags_ until done.
  tagBase_ = mesh_.tags().size();
  editTags_ = TagTable();
  editTagIds_ = mesh_.tagIds();
  shortTexts_.clear();
  lastSetId_ = TagTable::none;
  lastSetText_.clear();
  editOpen_ = true;
  setLookupLimits(true);
  return &op_;
}

void Host::clearPointBuffers(size_t pointSize) {
  PointRecord* const records = points_.data();
  const size_t count = points_.size();
  if (!mesh_.hasPointPresets()) {
    for (size_t p = 0; p < count; ++p) std::memset(records[p].buffer, 0, sizeof records[p].buffer);
    return;
  }
  // A test's presets: the first bytes of each buffer, wherever it lies.
  for (size_t p = 0; p < count; ++p) {
    const uint32_t preset = mesh_.pointBufferPreset(static_cast<uint32_t>(p));
    std::memset(records[p].buffer, 0, sizeof records[p].buffer);
    if (pointSize > 0) {
      std::memcpy(pointUserData(&records[p]), &preset, std::min<size_t>(pointSize, 4));
    }
  }
}

void Host::setSelection(EltOpSelect select) {
  // The user's selection among the polygons the scans cover.
  bool anySelected = false;
  for (size_t q = 0; q < polygons_.size(); ++q) {
    const bool selected = mesh_.selected(static_cast<uint32_t>(q));
    polygons_[q]->info.flags = selected ? EDFLAG_SELECTED : 0;
    if (selected && (allCovered_ || polygonCovered_[q] != 0)) anySelected = true;
  }
  // Global, or the user's selection when it is empty: every element counts as selected.
  const bool all = select == EDSELECT_GLOBAL || (select == EDSELECT_USER && !anySelected);
  if (all) {
    for (PolygonRecord* record : polygons_) record->info.flags = EDFLAG_SELECTED;
  }
  // The mesh holds no selection of points, so the user selected none of them.
  pointFlags_ = select == EDSELECT_DIRECT ? 0 : EDFLAG_SELECTED;
}

void* Host::global(const char* /*serviceName*/, int /*useMode*/) {
  // This host offers no global services.
  return nullptr;
}

void Host::done(st_EDState* state, EDError error, int selm) {
  Host* host = self(state);
  const auto start = CallRecorder::Clock::now();
  host->finish(error, selm);
  host->recorder_.addDoneTime(start);
}

void Host::finish(EDError error, int selm) {
  COUNT_CALL(this, done);
  if (!editOpen_ || recorder_.scanning()) {
    recorder_.refused();
    return;
  }
  ActivationReport& report = recorder_.report();
  ++report.doneCalls;
  report.doneError = error;
  report.doneSelm = selm;
  editOpen_ = false;
  setLookupLimits(false);
  if (error == EDERR_NONE) {
    // Keep the edit's tags: its new texts, moved whole behind the mesh's own,
    // keep the ids the edit gave them.
    assert(mesh_.tags().size() == tagBase_ && "the mesh's texts did not change during the edit");
    try {
      mesh_.tags().append(std::move(editTags_));
    } catch (const std::bad_alloc&) {
      outOfMemory();  // the mesh keeps its old tags
      return;
    }
    mesh_.swapTagIds(&editTagIds_);
    report.committed = true;
  }
}

int Host::pointCount(st_EDState* state, EltOpLayer layer, int mode) {
  Host* host = self(state);
  COUNT_CALL(host, pointCount);
  return host->count(true, layer, mode);
}

int Host::polyCount(st_EDState* state, EltOpLayer layer, int mode) {
  Host* host = self(state);
  COUNT_CALL(host, polyCount);
  return host->count(false, layer, mode);
}

int Host::count(bool points, EltOpLayer layer, int mode) {
  if (!editOpen_ || (layer != EDLAYER_FOREGROUND && layer != EDLAYER_ALL) || mode < EDCOUNT_ALL ||
      mode > EDCOUNT_DELETED) {
    recorder_.refused();
    return 0;
  }
  // Nothing is ever deleted; a point is selected when every point is.
  if (mode == EDCOUNT_DELETED) return 0;
  if (points && mode == EDCOUNT_SELECTED && pointFlags_ == 0) return 0;
  const bool all = layer == EDLAYER_ALL || allCovered_;
  uint64_t counted = 0;
  if (points) {
    if (all) counted = points_.size();
    for (size_t p = 0; !all && p < points_.size(); ++p) counted += pointCovered_[p];
  } else {
    for (size_t q = 0; q < polygons_.size(); ++q) {
      if (!all && polygonCovered_[q] == 0) continue;
      if (mode == EDCOUNT_SELECTED && (polygons_[q]->info.flags & EDFLAG_SELECTED) == 0) continue;
      ++counted;
    }
  }
  return static_cast<int>(counted);
}

template <typename Info, typename Show>
EDError Host::runScan(bool points, EltOpLayer layer, EDError (*func)(void*, const Info*),
                      void* data, size_t count, const std::vector<uint8_t>& covered, Show show) {
  // Only the foreground, only in an open edit, never inside another scan.
  if (!editOpen_ || recorder_.scanning() || layer != EDLAYER_FOREGROUND || func == nullptr) {
    recorder_.refused();
    return layer != EDLAYER_FOREGROUND ? EDERR_BADLAYER : EDERR_BADARGS;
  }
  // The host's own failures (its memory, the progress display's) end the
  // scan with a code; no exception crosses into the plug-in.
  try {
    recorder_.beginScan(points, layer);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
  EDError result = EDERR_NONE;
  uint64_t visited = 0;
  const size_t scanIndex = recorder_.report().scans.size() - 1;
  try {
    for (size_t i = 0; i < count && result == EDERR_NONE; ++i) {
      if ((i & (scanProgressStride - 1)) == 0 && scanProgress_) {
        scanProgress_(scanIndex, points, i, count);
      }
      if (!allCovered_ && covered[i] == 0) continue;
      ++visited;
      result = func(data, show(i));
    }
  } catch (const std::bad_alloc&) {
    result = outOfMemory();
  }
  recorder_.endScan(visited, result);
  return result;
}

EDError Host::pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  COUNT_CALL(host, pointScan);
  // One st_EDPointInfo, refilled for each point.
  return host->runScan(true, layer, func, data, host->points_.size(), host->pointCovered_,
                       [host](size_t p) {
                         host->showPoint(&host->points_[p], &host->scanPointView_);
                         return &host->scanPointView_;
                       });
}

EDError Host::polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  COUNT_CALL(host, polyScan);
  // The records' own infos; the point records of a polygon ahead fetched meanwhile.
  PolygonRecord* const* records = host->polygons_.data();
  const size_t count = host->polygons_.size();
  return host->runScan(false, layer, func, data, count, host->polygonCovered_,
                       [records, count](size_t q) {
                         if (q + scanAhead < count) prefetchPoints(records[q + scanAhead]->info);
                         return static_cast<const st_EDPolygonInfo*>(&records[q]->info);
                       });
}

Host::PointRecord* Host::pointRecord(st_GCorePoint* point) {
  // An identity is a record's address: accept only addresses of records.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(point) - pointBase_;
  if (offset >= pointLimit_ || offset % sizeof(PointRecord) != 0) {
    recorder_.refused();
    return nullptr;
  }
  return reinterpret_cast<PointRecord*>(point);
}

Host::PolygonRecord* Host::polygonRecord(st_GCorePolygon* polygon) {
  // Records differ in size: an address inside the arena is a record's info
  // when the info there names itself.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(polygon) - polygonBase_;
  if (offset >= polygonLimit_ || offset % sizeof(uint64_t) != 0 ||
      reinterpret_cast<const st_EDPolygonInfo*>(polygon)->pol != polygon) {
    recorder_.refused();
    return nullptr;
  }
  return reinterpret_cast<PolygonRecord*>(reinterpret_cast<uintptr_t>(polygon) -
                                          offsetof(PolygonRecord, info));
}

void Host::setLookupLimits(bool open) {
  // While no edit is open every identity is out of range.
  pointBase_ = reinterpret_cast<uintptr_t>(points_.data());
  pointLimit_ = open ? points_.size() * sizeof(PointRecord) : 0;
  const size_t arenaBytes = polygonArena_.size() * sizeof(uint64_t);
  polygonBase_ = reinterpret_cast<uintptr_t>(polygonArena_.data()) + offsetof(PolygonRecord, info);
  polygonLimit_ =
      open && arenaBytes >= sizeof(PolygonRecord) ? arenaBytes - sizeof(PolygonRecord) + 1 : 0;
}

void* Host::pointUserData(const PointRecord* record) {
  if (pointBytes_ == 0) return nullptr;
  if (pointBytes_ <= 4) return const_cast<unsigned char*>(record->buffer);
  return pointSpill_.data() + static_cast<size_t>(record - points_.data()) * pointBytes_;
}

void Host::showPoint(PointRecord* record, st_EDPointInfo* view) {
  view->pnt = reinterpret_cast<st_GCorePoint*>(record);
  view->userData = pointUserData(record);
  view->layer = record->layer;
  view->flags = pointFlags_;
  // Coordinates are not kept, and the edit has no current vertex map.
  view->position[0] = view->position[1] = view->position[2] = 0.0;
  view->vmapVec = nullptr;
}

int32_t Host::tagId(const char* text) {
  // Short texts: a few compares in the cache settle most calls.
  const ShortTextCache::Probe probe = shortTexts_.find(text, std::strlen(text));
  if (probe.id != ShortTextCache::none) return probe.id;
  // The tables; a short text then takes the free slot its probe found, if any.
  // A short text with a free slot on its probe is in neither the cache nor the
  // edit's table (every short text the edit added took a slot, or found none
  // free, and slots are never freed during an edit): it is added unsought.
  int32_t id = tagBase_ == 0 ? TagTable::none : mesh_.tags().find(text);
  if (id == TagTable::none) {
    id = tagBase_ + (probe.open ? editTags_.add(text) : editTags_.intern(text));
  }
  if (probe.open) shortTexts_.put(probe, id);
  return id;
}

const std::string& Host::tagText(int32_t id) const {
  return id < tagBase_ ? mesh_.tags().text(id) : editTags_.text(id - tagBase_);
}

st_EDPointInfo* Host::pointInfo(st_EDState* state, st_GCorePoint* point) {
  Host* host = self(state);
  COUNT_CALL(host, pointInfo);
  PointRecord* record = host->pointRecord(point);
  if (record == nullptr) return nullptr;
  st_EDPointInfo& view = host->pointView_;
  view.pnt = point;
  // The usual buffer of 1 to 4 bytes lies in the record itself.
  view.userData = static_cast<uint32_t>(host->pointBytes_) - 1u < 4u ? record->buffer
                                                                     : host->pointUserData(record);
  view.layer = record->layer;
  view.flags = host->pointFlags_;
  return &view;
}

st_EDPolygonInfo* Host::polyInfo(st_EDState* state, st_GCorePolygon* polygon) {
  Host* host = self(state);
  COUNT_CALL(host, polyInfo);
  PolygonRecord* record = host->polygonRecord(polygon);
  return record == nullptr ? nullptr : &record->info;
}

const char* Host::polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type) {
  Host* host = self(state);
  COUNT_CALL(host, polyTag);
  PolygonRecord* record = host->polygonRecord(polygon);
  if (record == nullptr || type != ED_TAG_PART) return nullptr;
  const int32_t id = host->editTagIds_[record->number];
  return id == TagTable::none ? nullptr : host->tagText(id).c_str();
}

EDError Host::polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                     const char* text) {
  Host* host = self(state);
  COUNT_CALL(host, polTag);
  PolygonRecord* record = host->polygonRecord(polygon);
  if (record == nullptr || type != ED_TAG_PART || text == nullptr) {
    if (record != nullptr) host->recorder_.refused();
    return EDERR_BADARGS;
  }
  // Runs of one name are the common case: skip the table lookup for them.
  int32_t id = host->lastSetId_;
  if (id == TagTable::none || std::strcmp(host->lastSetText_.c_str(), text) != 0) {
    try {
      id = host->tagId(text);
      host->lastSetText_ = text;
    } catch (const std::bad_alloc&) {
      host->lastSetId_ = TagTable::none;
      return host->outOfMemory();
    }
    host->lastSetId_ = id;
  }
  host->editTagIds_[record->number] = id;
  return EDERR_NONE;
}

template <typename R, typename... Args>
struct Host::Refusal<R (*)(st_EDState*, Args...)> {
  template <int member, R answer>
  static R call(st_EDState* state, Args... /*arguments*/) {
    self(state)->recordUnused(member);
    return answer;
  }
};

void Host::fillUnusedMembers() {
  // Members 10 to 22.
  op_.polyNormal = &Refusal<decltype(op_.polyNormal)>::call<10, 0>;
  op_.addPoint = &Refusal<decltype(op_.addPoint)>::call<11, nullptr>;
  op_.addFace = &Refusal<decltype(op_.addFace)>::call<12, nullptr>;
  op_.addCurve = &Refusal<decltype(op_.addCurve)>::call<13, nullptr>;
  op_.addQuad = &Refusal<decltype(op_.addQuad)>::call<14, EDERR_BADARGS>;
  op_.addTri = &Refusal<decltype(op_.addTri)>::call<15, EDERR_BADARGS>;
  op_.addPatch = &Refusal<decltype(op_.addPatch)>::call<16, EDERR_BADARGS>;
  op_.remPoint = &Refusal<decltype(op_.remPoint)>::call<17, EDERR_BADARGS>;
  op_.remPoly = &Refusal<decltype(op_.remPoly)>::call<18, EDERR_BADARGS>;
  op_.pntMove = &Refusal<decltype(op_.pntMove)>::call<19, EDERR_BADARGS>;
  op_.polSurf = &Refusal<decltype(op_.polSurf)>::call<20, EDERR_BADARGS>;
  op_.polPnts = &Refusal<decltype(op_.polPnts)>::call<21, EDERR_BADARGS>;
  op_.polFlag = &Refusal<decltype(op_.polFlag)>::call<22, EDERR_BADARGS>;
  // Members 24 to 29.
  op_.pntVMap = &Refusal<decltype(op_.pntVMap)>::call<24, EDERR_BADARGS>;
  op_.addPoly = &Refusal<decltype(op_.addPoly)>::call<25, nullptr>;
  op_.addIPnt = &Refusal<decltype(op_.addIPnt)>::call<26, nullptr>;
  op_.initUV = &Refusal<decltype(op_.initUV)>::call<27, EDERR_BADARGS>;
  op_.pointVSet = &Refusal<decltype(op_.pointVSet)>::call<28, nullptr>;
  op_.pointVGet = &Refusal<decltype(op_.pointVGet)>::call<29, 0>;
  // Members 31 to 35.
  op_.pntSelect = &Refusal<decltype(op_.pntSelect)>::call<31, EDERR_BADARGS>;
  op_.polSelect = &Refusal<decltype(op_.polSelect)>::call<32, EDERR_BADARGS>;
  op_.pointVPGet = &Refusal<decltype(op_.pointVPGet)>::call<33, 0>;
  op_.pointVEval = &Refusal<decltype(op_.pointVEval)>::call<34, 0>;
  op_.pntVPMap = &Refusal<decltype(op_.pntVPMap)>::call<35, EDERR_BADARGS>;
}

EDError Host::outOfMemory() {
  recorder_.report().outOfMemory = true;
  return EDERR_NOMEMORY;
}

void Host::recordUnused(int member) {
  recorder_.unused(memberNames[member]);
}

}  // namespace standin
