#include "tests/module/FailingHost.h"

#include <cstring>

namespace {

// The running activation; valid from run() until it returns.
ActivateFunc moduleActivate = nullptr;  // the module's activation function
MeshEditBegin hostBegin = nullptr;      // the host's begin function
st_MeshEditOp* hostOp = nullptr;        // the host's edit record, once begin opened one
st_MeshEditOp failingOp{};              // what the module sees instead
FailingHost::Faults faults;             // what fails
int scans = 0;                          // the module's scans started so far
uint64_t tagCalls = 0;                  // the module's polTag calls so far

// A scan's callback and data as the module gave them, and how far it may go.
template <typename Func>
struct Callback {
  Func func;
  void* data;
  bool failing;     // this scan fails after `visits` elements
  uint64_t visits;  // elements handed to the module so far
};

// Hands the element on, or, once the failing scan has gone far enough,
// stops the host's scan with the host's own code.
template <typename Info, typename Func>
EDError intoPlugin(void* data, const Info* info) {
  auto* callback = static_cast<Callback<Func>*>(data);
  if (callback->failing && callback->visits == faults.scanVisits) return faults.scanError;
  ++callback->visits;
  return callback->func(callback->data, info);
}

EDError failingPointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layers) {
  Callback<EDPointScanFunc> callback{func, data, faults.failingScan == scans++, 0};
  return hostOp->pointScan(state, &intoPlugin<st_EDPointInfo, EDPointScanFunc>, &callback, layers);
}

EDError failingPolyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layers) {
  Callback<EDPolyScanFunc> callback{func, data, faults.failingScan == scans++, 0};
  return hostOp->polyScan(state, &intoPlugin<st_EDPolygonInfo, EDPolyScanFunc>, &callback, layers);
}

EDError failingPolTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                      const char* text) {
  if (++tagCalls == faults.refusedTag) return faults.tagError;
  return hostOp->polTag(state, polygon, type, text);
}

// Writes dirtyValue into every polygon buffer, counting the polygons in `data`.
EDError dirty(void* data, const st_EDPolygonInfo* info) {
  auto* polygon = static_cast<uint64_t*>(data);
  const uint32_t value = FailingHost::dirtyValue((*polygon)++);
  std::memcpy(info->userData, &value, sizeof value);
  return EDERR_NONE;
}

st_MeshEditOp* failingBegin(int pointBytes, int polygonBytes, EltOpSelect selm) {
  hostOp = hostBegin(pointBytes, polygonBytes, selm);
  if (hostOp == nullptr) return nullptr;
  if (faults.dirtyPolygonBuffers && polygonBytes >= 4) {
    uint64_t polygon = 0;
    hostOp->polyScan(hostOp->state, &dirty, &polygon, EDLAYER_FOREGROUND);
  }
  failingOp = *hostOp;
  failingOp.pointScan = failingPointScan;
  failingOp.polyScan = failingPolyScan;
  failingOp.polTag = failingPolTag;
  return &failingOp;
}

int failingActivate(int version, GlobalFunc* global, void* local, void* serverData) {
  hostBegin = reinterpret_cast<MeshEditBegin>(local);
  return moduleActivate(version, global, reinterpret_cast<void*>(&failingBegin), serverData);
}

}  // namespace

uint32_t FailingHost::dirtyValue(uint64_t polygon) {
  // Small part numbers, which look like the plug-in's own, and other bytes.
  static constexpr uint32_t values[] = {1, 2, 0xFFFFFFFFu, 0, 0x41414141u, 3};
  return values[polygon % (sizeof values / sizeof *values)];
}

standin::ActivationReport FailingHost::run(standin::Host& host, const standin::Module& module,
                                           const Faults& runFaults) {
  moduleActivate = module.server().activate;
  faults = runFaults;
  scans = 0;
  tagCalls = 0;
  standin::ActivationReport report = host.activate(&failingActivate);
  moduleActivate = nullptr;
  hostBegin = nullptr;
  hostOp = nullptr;
  return report;
}
