#include "bench/IdealHost.h"

#include <cassert>
#include <cstring>

namespace bench {

namespace {

// The host whose activation runs now; begin has no context argument.
thread_local IdealHost* activeHost = nullptr;

}  // namespace

IdealHost::IdealHost(const standin::Mesh& mesh)
    : mesh_(mesh),
      pointBuffers_(mesh.pointCount(), 0),
      polygonBuffers_(mesh.polygonCount(), 0),
      identities_(mesh.positionCount()) {
  // Every position's identity, made once.
  const uint32_t* numbers = mesh.allPolygonPoints();
  for (uint64_t i = 0; i < mesh.positionCount(); ++i) {
    identities_[i] = reinterpret_cast<st_GCorePoint*>(&pointBuffers_[numbers[i]]);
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
  for (st_EDPolygonInfo* view : {&scanView_, &lookupView_}) {
    view->layer = 1;
    view->surface = "Default";
    view->type = ED_TAG_FACE;
  }
}

int IdealHost::activate(ActivateFunc activation) {
  assert(activeHost == nullptr && "one activation per thread at a time");
  activeHost = this;
  committed_ = false;
  const int returned = activation(3, nullptr, reinterpret_cast<void*>(&IdealHost::begin), nullptr);
  activeHost = nullptr;
  return returned;
}

st_MeshEditOp* IdealHost::begin(int pointBytes, int polygonBytes, EltOpSelect /*select*/) {
  IdealHost* host = activeHost;
  // Buffers of four bytes, the plug-in's, are all this host keeps.
  if (host == nullptr || pointBytes > 4 || polygonBytes > 4) return nullptr;
  std::memset(host->pointBuffers_.data(), 0, host->pointBuffers_.size() * sizeof(uint32_t));
  std::memset(host->polygonBuffers_.data(), 0, host->polygonBuffers_.size() * sizeof(uint32_t));
  host->tagIds_ = host->mesh_.tagIds();
  host->addedTexts_.clear();
  host->addedIds_.clear();
  host->lastId_ = -1;
  return &host->op_;
}

void IdealHost::done(st_EDState* state, EDError error, int /*selm*/) {
  self(state)->committed_ = error == EDERR_NONE;
}

EDError IdealHost::pointScan(st_EDState* state, EDPointScanFunc func, void* data,
                             EltOpLayer /*layer*/) {
  IdealHost* host = self(state);
  st_EDPointInfo& view = host->pointView_;
  for (uint32_t& buffer : host->pointBuffers_) {
    view.pnt = reinterpret_cast<st_GCorePoint*>(&buffer);
    view.userData = &buffer;
    const EDError result = func(data, &view);
    if (result != EDERR_NONE) return result;
  }
  return EDERR_NONE;
}

void IdealHost::showPolygon(uint32_t polygon, st_EDPolygonInfo* view) {
  const uint64_t* starts = mesh_.polygonStarts();
  view->pol = reinterpret_cast<st_GCorePolygon*>(&polygonBuffers_[polygon]);
  view->userData = &polygonBuffers_[polygon];
  view->flags = mesh_.selected(polygon) ? EDFLAG_SELECTED : 0;
  view->numPnts = static_cast<int>(starts[polygon + 1] - starts[polygon]);
  view->points = identities_.data() + starts[polygon];
}

EDError IdealHost::polyScan(st_EDState* state, EDPolyScanFunc func, void* data,
                            EltOpLayer /*layer*/) {
  IdealHost* host = self(state);
  const auto count = static_cast<uint32_t>(host->polygonBuffers_.size());
  for (uint32_t q = 0; q < count; ++q) {
    host->showPolygon(q, &host->scanView_);
    const EDError result = func(data, &host->scanView_);
    if (result != EDERR_NONE) return result;
  }
  return EDERR_NONE;
}

st_EDPointInfo* IdealHost::pointInfo(st_EDState* state, st_GCorePoint* point) {
  st_EDPointInfo& view = self(state)->pointView_;
  view.pnt = point;
  view.userData = point;
  return &view;
}

st_EDPolygonInfo* IdealHost::polyInfo(st_EDState* state, st_GCorePolygon* polygon) {
  IdealHost* host = self(state);
  host->showPolygon(host->polygonNumber(polygon), &host->lookupView_);
  return &host->lookupView_;
}

const char* IdealHost::polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType /*type*/) {
  IdealHost* host = self(state);
  const int32_t id = host->tagIds_[host->polygonNumber(polygon)];
  if (id < 0) return nullptr;
  const int32_t meshTexts = host->mesh_.tags().size();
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
    const auto [at, added] = host->addedIds_.emplace(host->lastText_, next);
    if (added) host->addedTexts_.push_back(host->lastText_);
    host->lastId_ = at->second;
  }
  host->tagIds_[host->polygonNumber(polygon)] = host->lastId_;
  return EDERR_NONE;
}

}  // namespace bench
