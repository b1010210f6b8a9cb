/*
 * Answers the mesh-edit calls from records laid out once in the constructor, so that finding a
 * polygon is a cast. activate() puts the host in a thread-local, begin() picks it up there and
 * returns op_, and the callbacks that need the host then get it back from op_.state. begin() has
 * to come before the scans and tag calls, because it clears the buffers and refills tagIds_.
 * Begin, done and the scans add their times to steps_, which activate() resets.
 */
#include "bench/IdealHost.h"

#include <cassert>
#include <chrono>
#include <cstring>

namespace bench {

namespace {

// The host whose activation runs now; begin has no context argument.
thread_local IdealHost* activeHost = nullptr;

uint64_t nowNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

// The arena gets its full size here and must not grow later, since polygons_ and the records hold
// addresses inside it. Two triangles take 2 * recordWords + 6 words.
IdealHost::IdealHost(const standin::Mesh& mesh)
    : mesh_(mesh),
      pointBuffers_(mesh.pointCount(), 0),
      arena_(recordWords * mesh.polygonCount() + mesh.positionCount(), 0),
      polygons_(mesh.polygonCount()) {
  // Every polygon's record, made once.
  uint64_t* at = arena_.data();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    auto* polygon = reinterpret_cast<PolygonRecord*>(at);
    auto** identities = reinterpret_cast<st_GCorePoint**>(at + recordWords);
    const uint32_t size = mesh.polygonSize(q);
    const uint32_t* numbers = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < size; ++i) {
      // Polygons that share a point number get the same address here, which is how the plug-in can
      // tell that they touch.
      identities[i] = reinterpret_cast<st_GCorePoint*>(&pointBuffers_[numbers[i]]);
    }
    // info is the record's first member, so its address is also the record's, and record() can
    // cast pol straight back.
    polygon->info.pol = reinterpret_cast<st_GCorePolygon*>(&polygon->info);
    polygon->info.userData = &polygon->buffer;
    polygon->info.layer = mesh.polygonLayer(q);
    polygon->info.numPnts = static_cast<int>(size);
    polygon->info.points = identities;
    polygon->info.surface = "Default";
    polygon->info.type = ED_TAG_FACE;
    polygon->number = q;
    polygons_[q] = polygon;
    at += recordWords + size;
  }
  op_.state = reinterpret_cast<st_EDState*>(this);
  op_.layerNum = 1;
  op_.done = &IdealHost::done;
  op_.pointScan = &IdealHost::pointScan;
  op_.polyScan = &IdealHost::polyScan;
  op_.pointInfo = &IdealHost::pointInfo;
  op_.polyInfo = &IdealHost::polyInfo;
  op_.polyTag = &IdealHost::polyTag;
  op_.polTag = &IdealHost::polTag;
  pointView_.layer = 1;
  pointView_.flags = EDFLAG_SELECTED;
}

uint32_t IdealHost::polygonBuffer(uint32_t polygon) const {
  return polygons_[polygon]->buffer;
}

int IdealHost::activate(ActivateFunc activation) {
  assert(activeHost == nullptr && "one activation per thread at a time");
  activeHost = this;
  // Reset before the call, so an activation that never reaches begin() or done() reads as not
  // committed, with zero times.
  committed_ = false;
  steps_ = StepTimes{};
  const int returned = activation(3, nullptr, reinterpret_cast<void*>(&IdealHost::begin), nullptr);
  // Once this is cleared, a begin() outside an activation finds no host and returns null.
  activeHost = nullptr;
  return returned;
}

st_MeshEditOp* IdealHost::begin(int pointBytes, int polygonBytes, EltOpSelect /*select*/) {
  IdealHost* host = activeHost;
  // Buffers of four bytes, the plug-in's, are all this host keeps.
  if (host == nullptr || pointBytes > 4 || polygonBytes > 4) return nullptr;
  const uint64_t start = nowNs();
  // Zeroed buffers, the user's selection (every element when none is selected).
  std::memset(host->pointBuffers_.data(), 0, host->pointBuffers_.size() * sizeof(uint32_t));
  // The flags depend on the whole selection, so it is searched first. With only polygon 2 selected
  // the others get 0; with none selected all get EDFLAG_SELECTED.
  bool any = false;
  for (uint32_t q = 0; q < host->polygons_.size(); ++q) any = any || host->mesh_.selected(q);
  for (uint32_t q = 0; q < host->polygons_.size(); ++q) {
    PolygonRecord& polygon = *host->polygons_[q];
    polygon.buffer = 0;
    polygon.info.flags = !any || host->mesh_.selected(q) ? EDFLAG_SELECTED : 0;
  }
  // A copy, so polTag() changes the edit's ids and not the mesh's.
  host->tagIds_ = host->mesh_.tagIds();
  host->addedTexts_.clear();
  host->addedIds_.clear();
  // The added texts were just cleared, so an id remembered from the last edit would point at a
  // text that is gone.
  host->lastId_ = -1;
  host->steps_.begin += nowNs() - start;
  return &host->op_;
}

void IdealHost::done(st_EDState* state, EDError error, int /*selm*/) {
  const uint64_t start = nowNs();
  IdealHost* host = self(state);
  // Only the outcome is recorded. After an error the tag ids and buffers stay as they are until
  // the next begin().
  host->committed_ = error == EDERR_NONE;
  host->steps_.done += nowNs() - start;
}

void IdealHost::addScanTime(uint64_t start) {
  if (steps_.scanCount < 4) steps_.scans[steps_.scanCount] = nowNs() - start;
  ++steps_.scanCount;
}

EDError IdealHost::pointScan(st_EDState* state, EDPointScanFunc func, void* data,
                             EltOpLayer /*layer*/) {
  IdealHost* host = self(state);
  const uint64_t start = nowNs();
  st_EDPointInfo& view = host->pointView_;
  EDError result = EDERR_NONE;
  // One view serves every point and pointInfo() refills the same one, so its contents last only
  // until the next point or pointInfo() call.
  for (uint32_t& buffer : host->pointBuffers_) {
    view.pnt = reinterpret_cast<st_GCorePoint*>(&buffer);
    view.userData = &buffer;
    result = func(data, &view);
    // Leaving the loop instead of returning lets a scan that was stopped early still record its
    // time.
    if (result != EDERR_NONE) break;
  }
  host->addScanTime(start);
  return result;
}

EDError IdealHost::polyScan(st_EDState* state, EDPolyScanFunc func, void* data,
                            EltOpLayer /*layer*/) {
  IdealHost* host = self(state);
  const uint64_t start = nowNs();
  EDError result = EDERR_NONE;
  for (PolygonRecord* polygon : host->polygons_) {
    result = func(data, &polygon->info);
    if (result != EDERR_NONE) break;
  }
  host->addScanTime(start);
  return result;
}

st_EDPointInfo* IdealHost::pointInfo(st_EDState* state, st_GCorePoint* point) {
  st_EDPointInfo& view = self(state)->pointView_;
  view.pnt = point;
  // The identity is the buffer's own address, so the same pointer serves for both.
  view.userData = point;
  return &view;
}

st_EDPolygonInfo* IdealHost::polyInfo(st_EDState* /*state*/, st_GCorePolygon* polygon) {
  return &record(polygon)->info;
}

const char* IdealHost::polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType /*type*/) {
  IdealHost* host = self(state);
  const int32_t id = host->tagIds_[record(polygon)->number];
  if (id < 0) return nullptr;
  const int32_t meshTexts = host->mesh_.tags().size();
  // Ids run through the mesh's texts first, then the added ones: with 3 mesh texts, id 4 is
  // addedTexts_[1].
  return id < meshTexts ? host->mesh_.tags().text(id).c_str()
                        : host->addedTexts_[static_cast<size_t>(id - meshTexts)].c_str();
}

EDError IdealHost::polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType /*type*/,
                          const char* text) {
  IdealHost* host = self(state);
  // A run of one text costs a compare; a new one a lookup of the edit's texts.
  if (host->lastId_ < 0 || host->lastText_ != text) {
    host->lastText_ = text;
    const int32_t next = host->mesh_.tags().size() + static_cast<int32_t>(host->addedTexts_.size());
    // emplace() leaves an existing entry alone, so a text met before keeps its id and `next` goes
    // unused. The list grows only with a new entry, which keeps ids and positions in step: 3 mesh
    // texts and 2 added ones make the next id 5.
    const auto [at, added] = host->addedIds_.emplace(host->lastText_, next);
    if (added) host->addedTexts_.push_back(host->lastText_);
    host->lastId_ = at->second;
  }
  host->tagIds_[record(polygon)->number] = host->lastId_;
  return EDERR_NONE;
}

}  // namespace bench
