#include "standin/Host.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "standin/ParallelRanges.h"

namespace standin {

namespace {

// The host whose activation is running on this thread; begin has no
// context argument, so it finds its host here.
thread_local Host* activeHost = nullptr;

// Counts one call where calls are being counted now: in the running scan's
// counts, or in those of the calls outside scans. One increment per call;
// the totals are summed when the activation ends.
#define COUNT_CALL(host, field) (++(host)->counting_->field)

void addCounts(CallCounts* to, const CallCounts& from) {
  to->begin += from.begin;
  to->done += from.done;
  to->pointScan += from.pointScan;
  to->polyScan += from.polyScan;
  to->pointInfo += from.pointInfo;
  to->polyInfo += from.polyInfo;
  to->polyTag += from.polyTag;
  to->polTag += from.polTag;
  to->pointCount += from.pointCount;
  to->polyCount += from.polyCount;
  to->unused += from.unused;
}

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

Host::Host(Mesh& mesh, bool hugePageRecords, unsigned threads) : mesh_(mesh) {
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
  // Room for about as many short tag texts as there are polygons, twice over.
  while (shortTextBits_ < maxShortTextBits &&
         (uint64_t{1} << shortTextBits_) < 2 * uint64_t{polygonCount}) {
    ++shortTextBits_;
  }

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
  auto covered = [this](int32_t layer) {
    return foreground_.empty() ||
           std::find(foreground_.begin(), foreground_.end(), layer) != foreground_.end();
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
  report_ = ActivationReport{};
  outside_ = CallCounts{};
  counting_ = &outside_;
  activeHost = this;
  activating_ = true;
  // For "MeshDataEdit" the class's argument is the begin function.
  report_.returned =
      activation(version, &Host::global, reinterpret_cast<void*>(&Host::begin), nullptr);
  activating_ = false;
  activeHost = nullptr;
  // The totals: the calls outside scans and those inside each.
  const uint64_t refused = report_.calls.refused;
  report_.calls = outside_;
  report_.calls.refused = refused;
  for (const ScanReport& scan : report_.scans) addCounts(&report_.calls, scan.during);
  // A plug-in that returns without ending its edit leaves nothing behind.
  if (editOpen_) {
    editOpen_ = false;
    setLookupLimits(false);
    report_.committed = false;
  }
  return report_;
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

namespace {

uint64_t nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
}

}  // namespace

st_MeshEditOp* Host::begin(int pointBytes, int polygonBytes, EltOpSelect select) {
  Host* host = activeHost;
  if (host == nullptr) return nullptr;
  const auto start = std::chrono::steady_clock::now();
  st_MeshEditOp* op = host->open(pointBytes, polygonBytes, select);
  host->report_.beginNanoseconds += nanosecondsSince(start);
  return op;
}

st_MeshEditOp* Host::open(int pointBytes, int polygonBytes, EltOpSelect select) {
  COUNT_CALL(this, begin);
  if (editOpen_ || pointBytes < 0 || polygonBytes < 0 || select < EDSELECT_GLOBAL ||
      select > EDSELECT_DIRECT) {
    ++report_.calls.refused;
    return nullptr;
  }
  report_.pointBufferBytes = pointBytes;
  report_.polygonBufferBytes = polygonBytes;
  report_.beginSelm = select;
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
  if (shortTextsUsed_) {
    std::fill(shortTexts_.begin(), shortTexts_.end(), ShortText{{0, 0}, TagTable::none});
    shortTextsUsed_ = false;
  }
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
  const auto start = std::chrono::steady_clock::now();
  host->finish(error, selm);
  host->report_.doneNanoseconds += nanosecondsSince(start);
}

void Host::finish(EDError error, int selm) {
  COUNT_CALL(this, done);
  if (!editOpen_ || scan_ != nullptr) {
    ++report_.calls.refused;
    return;
  }
  ++report_.doneCalls;
  report_.doneError = error;
  report_.doneSelm = selm;
  editOpen_ = false;
  setLookupLimits(false);
  if (error == EDERR_NONE) {
    // Keep the edit's tags: its new texts, moved whole behind the mesh's own,
    // keep the ids the edit gave them.
    assert(mesh_.tags().size() == tagBase_ && "the mesh's texts did not change during the edit");
    mesh_.tags().append(std::move(editTags_));
    mesh_.swapTagIds(&editTagIds_);
    report_.committed = true;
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
    ++report_.calls.refused;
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

EDError Host::pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  COUNT_CALL(host, pointScan);
  if (!host->editOpen_ || host->scan_ != nullptr || layer != EDLAYER_FOREGROUND ||
      func == nullptr) {
    ++host->report_.calls.refused;
    return layer != EDLAYER_FOREGROUND ? EDERR_BADLAYER : EDERR_BADARGS;
  }
  host->report_.scans.emplace_back();
  ScanReport& scan = host->report_.scans.back();
  scan.points = true;
  scan.layers = layer;
  host->scan_ = &scan;
  host->counting_ = &scan.during;
  const auto start = std::chrono::steady_clock::now();
  EDError result = EDERR_NONE;
  const size_t count = host->points_.size();
  uint64_t visited = 0;
  const size_t scanIndex = host->report_.scans.size() - 1;
  for (size_t p = 0; p < count && result == EDERR_NONE; ++p) {
    if ((p & (scanProgressStride - 1)) == 0 && host->scanProgress_) {
      host->scanProgress_(scanIndex, true, p, count);
    }
    if (!host->allCovered_ && host->pointCovered_[p] == 0) continue;
    ++visited;
    host->showPoint(&host->points_[p], &host->scanPointView_);
    result = func(data, &host->scanPointView_);
  }
  scan.visited = visited;
  scan.result = result;
  scan.nanoseconds = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  host->scan_ = nullptr;
  host->counting_ = &host->outside_;
  return result;
}

EDError Host::polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  COUNT_CALL(host, polyScan);
  if (!host->editOpen_ || host->scan_ != nullptr || layer != EDLAYER_FOREGROUND ||
      func == nullptr) {
    ++host->report_.calls.refused;
    return layer != EDLAYER_FOREGROUND ? EDERR_BADLAYER : EDERR_BADARGS;
  }
  host->report_.scans.emplace_back();
  ScanReport& scan = host->report_.scans.back();
  scan.layers = layer;
  host->scan_ = &scan;
  host->counting_ = &scan.during;
  const auto start = std::chrono::steady_clock::now();
  EDError result = EDERR_NONE;
  const size_t count = host->polygons_.size();
  PolygonRecord* const* records = host->polygons_.data();
  uint64_t visited = 0;
  const size_t scanIndex = host->report_.scans.size() - 1;
  for (size_t q = 0; q < count && result == EDERR_NONE; ++q) {
    if ((q & (scanProgressStride - 1)) == 0 && host->scanProgress_) {
      host->scanProgress_(scanIndex, false, q, count);
    }
    if (!host->allCovered_ && host->polygonCovered_[q] == 0) continue;
    ++visited;
    if (q + scanAhead < count) prefetchPoints(records[q + scanAhead]->info);
    result = func(data, &records[q]->info);
  }
  scan.visited = visited;
  scan.result = result;
  scan.nanoseconds = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  host->scan_ = nullptr;
  host->counting_ = &host->outside_;
  return result;
}

Host::PointRecord* Host::pointRecord(st_GCorePoint* point) {
  // An identity is a record's address: accept only addresses of records.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(point) - pointBase_;
  if (offset >= pointLimit_ || offset % sizeof(PointRecord) != 0) {
    ++report_.calls.refused;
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
    ++report_.calls.refused;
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
  const size_t length = std::strlen(text);
  ShortText* slot = nullptr;
  uint64_t words[2] = {0, 0};
  if (length < sizeof words) {
    // Short texts: a few compares in the open-addressed table settle most calls.
    std::memcpy(words, text, length);
    const uint64_t mixed = (words[0] ^ (words[1] * 0x9e3779b97f4a7c15u)) * 0xff51afd7ed558ccdu;
    if (shortTexts_.empty()) {
      shortTexts_.resize(size_t{1} << shortTextBits_, ShortText{{0, 0}, TagTable::none});
    }
    const size_t mask = (size_t{1} << shortTextBits_) - 1;
    size_t at = static_cast<size_t>(mixed >> (64 - shortTextBits_));
    for (int probe = 0; probe < shortTextProbes; ++probe, at = (at + 1) & mask) {
      ShortText& candidate = shortTexts_[at];
      if (candidate.id == TagTable::none) {
        slot = &candidate;
        break;
      }
      if (candidate.words[0] == words[0] && candidate.words[1] == words[1]) return candidate.id;
    }
  }
  // The tables; a short text then takes the free slot its probe found, if any.
  // A short text with a free slot on its probe is in neither short table nor
  // edit table (every short text the edit added took a slot, or found none
  // free, and slots are never freed during an edit): it is added unsought.
  int32_t id = tagBase_ == 0 ? TagTable::none : mesh_.tags().find(text);
  if (id == TagTable::none) {
    id = tagBase_ + (slot != nullptr ? editTags_.add(text) : editTags_.intern(text));
  }
  if (slot != nullptr) {
    *slot = ShortText{{words[0], words[1]}, id};
    shortTextsUsed_ = true;
  }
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
    if (record != nullptr) ++host->report_.calls.refused;
    return EDERR_BADARGS;
  }
  // Runs of one name are the common case: skip the table lookup for them.
  int32_t id = host->lastSetId_;
  if (id == TagTable::none || std::strcmp(host->lastSetText_.c_str(), text) != 0) {
    id = host->tagId(text);
    host->lastSetId_ = id;
    host->lastSetText_ = text;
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

void Host::recordUnused(int member) {
  COUNT_CALL(this, unused);
  if (report_.firstUnused == nullptr) report_.firstUnused = memberNames[member];
}

}  // namespace standin
