#include "standin/Host.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace standin {

namespace {

// The host whose activation is running on this thread; begin has no
// context argument, so it finds its host here.
thread_local Host* activeHost = nullptr;

// Counts one call overall and, inside a scan, for that scan too.
#define COUNT_CALL(host, field)                                  \
  do {                                                           \
    ++(host)->report_.calls.field;                               \
    if ((host)->scan_ != nullptr) ++(host)->scan_->during.field; \
  } while (0)

}  // namespace

Host::Host(Mesh& mesh) : mesh_(mesh) {
  // Records in mesh order, identities pointing straight at them.
  const uint32_t pointCount = mesh.pointCount();
  const uint32_t polygonCount = mesh.polygonCount();
  points_.resize(pointCount);
  polygons_.resize(polygonCount);
  identities_.resize(mesh.positionCount());
  for (uint32_t p = 0; p < pointCount; ++p) {
    PointRecord& record = points_[p];
    record.info.pnt = reinterpret_cast<st_GCorePoint*>(&record);
    record.info.userData = nullptr;
    record.info.layer = mesh.pointLayer(p);
    record.info.flags = 0;
  }
  st_GCorePoint** identity = identities_.data();
  for (uint32_t q = 0; q < polygonCount; ++q) {
    PolygonRecord& record = polygons_[q];
    const uint32_t size = mesh.polygonSize(q);
    const uint32_t* numbers = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < size; ++i) identity[i] = points_[numbers[i]].info.pnt;
    record.info.pol = reinterpret_cast<st_GCorePolygon*>(&record);
    record.info.userData = nullptr;
    record.info.flags = 0;
    record.info.numPnts = static_cast<int32_t>(size);
    record.info.points = identity;
    record.info.layer = mesh.polygonLayer(q);
    identity += size;
  }
  updateCoverage();

  op_.state = reinterpret_cast<st_EDState*>(this);
  op_.done = &Host::done;
  op_.pointScan = &Host::pointScan;
  op_.polyScan = &Host::polyScan;
  op_.pointInfo = &Host::pointInfo;
  op_.polyInfo = &Host::polyInfo;
  op_.polyTag = &Host::polyTag;
  op_.polTag = &Host::polTag;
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
    if (!covered(points_[p].info.layer)) pointCovered_[p] = 0, allCovered_ = false;
  }
  for (size_t q = 0; q < polygons_.size(); ++q) {
    if (!covered(polygons_[q].info.layer)) polygonCovered_[q] = 0, allCovered_ = false;
  }
}

bool Host::pointCovered(uint32_t point) const {
  return pointCovered_[point] != 0;
}

bool Host::polygonCovered(uint32_t polygon) const {
  return polygonCovered_[polygon] != 0;
}

ActivationReport Host::activate(const Module& module, int32_t version) {
  return activate(module.server().activate, version);
}

ActivationReport Host::activate(ActivateFunc activation, int32_t version) {
  assert(activation != nullptr && "activation function required");
  assert(activeHost == nullptr && "one activation per thread at a time");
  report_ = ActivationReport{};
  activeHost = this;
  activating_ = true;
  report_.returned = activation(version, &Host::global, &Host::begin, nullptr);
  activating_ = false;
  activeHost = nullptr;
  // A plug-in that returns without ending its edit leaves nothing behind.
  if (editOpen_) {
    editOpen_ = false;
    report_.committed = false;
  }
  return report_;
}

uint32_t Host::pointBuffer(uint32_t point) const {
  if (pointBytes_ < 4) return 0;
  uint32_t value;
  std::memcpy(&value, points_[point].info.userData, sizeof value);
  return value;
}

uint32_t Host::polygonBuffer(uint32_t polygon) const {
  if (polygonBytes_ < 4) return 0;
  uint32_t value;
  std::memcpy(&value, polygons_[polygon].info.userData, sizeof value);
  return value;
}

st_MeshEditOp* Host::begin(int32_t pointBytes, int32_t polygonBytes, int32_t selm) {
  Host* host = activeHost;
  if (host == nullptr) return nullptr;
  return host->open(pointBytes, polygonBytes, selm);
}

st_MeshEditOp* Host::open(int32_t pointBytes, int32_t polygonBytes, int32_t selm) {
  COUNT_CALL(this, begin);
  if (editOpen_ || pointBytes < 0 || polygonBytes < 0) {
    ++report_.calls.refused;
    return nullptr;
  }
  report_.pointBufferBytes = pointBytes;
  report_.polygonBufferBytes = polygonBytes;
  report_.beginSelm = selm;
  pointBytes_ = pointBytes;
  polygonBytes_ = polygonBytes;

  // Fresh buffers: zero, or the test's preset for points.
  const auto pointSize = static_cast<size_t>(pointBytes);
  const auto polygonSize = static_cast<size_t>(polygonBytes);
  pointSpill_.assign(pointSize > 8 ? pointSize * points_.size() : 0, 0);
  polygonSpill_.assign(polygonSize > 8 ? polygonSize * polygons_.size() : 0, 0);
  for (size_t p = 0; p < points_.size(); ++p) {
    PointRecord& record = points_[p];
    std::memset(record.buffer, 0, sizeof record.buffer);
    unsigned char* buffer = pointSize == 0  ? nullptr
                            : pointSize > 8 ? pointSpill_.data() + p * pointSize
                                            : record.buffer;
    record.info.userData = buffer;
    const uint32_t preset = mesh_.pointBufferPreset(static_cast<uint32_t>(p));
    if (buffer != nullptr) std::memcpy(buffer, &preset, std::min<size_t>(pointSize, 4));
  }
  for (size_t q = 0; q < polygons_.size(); ++q) {
    PolygonRecord& record = polygons_[q];
    std::memset(record.buffer, 0, sizeof record.buffer);
    record.info.userData = polygonSize == 0  ? nullptr
                           : polygonSize > 8 ? polygonSpill_.data() + q * polygonSize
                                             : record.buffer;
    record.info.flags = mesh_.selected(static_cast<uint32_t>(q)) ? EDPF_SELECT : 0;
  }

  // The edit works on its own copy of the tags until done.
  editTags_ = mesh_.tags();
  editTagIds_.resize(polygons_.size());
  for (size_t q = 0; q < polygons_.size(); ++q) {
    editTagIds_[q] = mesh_.tagId(static_cast<uint32_t>(q));
  }
  lastSetId_ = TagTable::none;
  editOpen_ = true;
  return &op_;
}

void* Host::global(const char* /*serviceName*/, int32_t /*useMode*/) {
  // This host offers no global services.
  return nullptr;
}

EDError Host::done(st_EDState* state, EDError error, int32_t selm) {
  Host* host = self(state);
  COUNT_CALL(host, done);
  if (!host->editOpen_ || host->scan_ != nullptr) {
    ++host->report_.calls.refused;
    return EDERR_FAILED;
  }
  ++host->report_.doneCalls;
  host->report_.doneError = error;
  host->report_.doneSelm = selm;
  host->editOpen_ = false;
  if (error == EDERR_NONE) {
    // Keep the edit's tags.
    Mesh& mesh = host->mesh_;
    mesh.tags() = host->editTags_;
    for (size_t q = 0; q < host->polygons_.size(); ++q) {
      mesh.setTagId(static_cast<uint32_t>(q), host->editTagIds_[q]);
    }
    host->report_.committed = true;
  }
  return EDERR_NONE;
}

EDError Host::pointScan(st_EDState* state, EDPointScanFunc func, void* data, int32_t layers) {
  Host* host = self(state);
  COUNT_CALL(host, pointScan);
  if (!host->editOpen_ || host->scan_ != nullptr || layers != EDLAYERS_FOREGROUND ||
      func == nullptr) {
    ++host->report_.calls.refused;
    return EDERR_FAILED;
  }
  host->report_.scans.emplace_back();
  ScanReport& scan = host->report_.scans.back();
  scan.points = true;
  scan.layers = layers;
  host->scan_ = &scan;
  EDError result = EDERR_NONE;
  const size_t count = host->points_.size();
  for (size_t p = 0; p < count && result == EDERR_NONE; ++p) {
    if (!host->allCovered_ && host->pointCovered_[p] == 0) continue;
    ++scan.visited;
    result = func(data, &host->points_[p].info);
  }
  scan.result = result;
  host->scan_ = nullptr;
  return result;
}

EDError Host::polyScan(st_EDState* state, EDPolyScanFunc func, void* data, int32_t layers) {
  Host* host = self(state);
  COUNT_CALL(host, polyScan);
  if (!host->editOpen_ || host->scan_ != nullptr || layers != EDLAYERS_FOREGROUND ||
      func == nullptr) {
    ++host->report_.calls.refused;
    return EDERR_FAILED;
  }
  host->report_.scans.emplace_back();
  ScanReport& scan = host->report_.scans.back();
  scan.layers = layers;
  host->scan_ = &scan;
  EDError result = EDERR_NONE;
  const size_t count = host->polygons_.size();
  for (size_t q = 0; q < count && result == EDERR_NONE; ++q) {
    if (!host->allCovered_ && host->polygonCovered_[q] == 0) continue;
    ++scan.visited;
    result = func(data, &host->polygons_[q].info);
  }
  scan.result = result;
  host->scan_ = nullptr;
  return result;
}

Host::PointRecord* Host::pointRecord(st_GCorePoint* point) {
  // An identity is a record's address: accept only addresses of records.
  const auto address = reinterpret_cast<uintptr_t>(point);
  const auto base = reinterpret_cast<uintptr_t>(points_.data());
  const uintptr_t offset = address - base;
  if (!editOpen_ || offset >= points_.size() * sizeof(PointRecord) ||
      offset % sizeof(PointRecord) != 0) {
    ++report_.calls.refused;
    return nullptr;
  }
  return reinterpret_cast<PointRecord*>(point);
}

Host::PolygonRecord* Host::polygonRecord(st_GCorePolygon* polygon) {
  const auto address = reinterpret_cast<uintptr_t>(polygon);
  const auto base = reinterpret_cast<uintptr_t>(polygons_.data());
  const uintptr_t offset = address - base;
  if (!editOpen_ || offset >= polygons_.size() * sizeof(PolygonRecord) ||
      offset % sizeof(PolygonRecord) != 0) {
    ++report_.calls.refused;
    return nullptr;
  }
  return reinterpret_cast<PolygonRecord*>(polygon);
}

uint32_t Host::polygonNumber(const PolygonRecord* record) const {
  return static_cast<uint32_t>(record - polygons_.data());
}

st_EDPointInfo* Host::pointInfo(st_EDState* state, st_GCorePoint* point) {
  Host* host = self(state);
  COUNT_CALL(host, pointInfo);
  PointRecord* record = host->pointRecord(point);
  return record == nullptr ? nullptr : &record->info;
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
  const int32_t id = host->editTagIds_[host->polygonNumber(record)];
  return id == TagTable::none ? nullptr : host->editTags_.text(id).c_str();
}

EDError Host::polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                     const char* text) {
  Host* host = self(state);
  COUNT_CALL(host, polTag);
  PolygonRecord* record = host->polygonRecord(polygon);
  if (record == nullptr || type != ED_TAG_PART || text == nullptr) {
    if (record != nullptr) ++host->report_.calls.refused;
    return EDERR_FAILED;
  }
  // Runs of one name are the common case: skip the table lookup for them.
  int32_t id = host->lastSetId_;
  if (id == TagTable::none || std::strcmp(host->editTags_.text(id).c_str(), text) != 0) {
    id = host->editTags_.intern(text);
    host->lastSetId_ = id;
  }
  host->editTagIds_[host->polygonNumber(record)] = id;
  return EDERR_NONE;
}

}  // namespace standin
