#include "tests/reliability/GuardedActivation.h"

#include <new>

#include "tests/reliability/AllocationFaults.h"

namespace {

using Section = AllocationFaults::Section;

// The running activation; valid from run() until it returns.
ActivateFunc moduleActivate = nullptr;  // the module's activation function
MeshEditBegin hostBegin = nullptr;      // the host's begin function
st_MeshEditOp* hostOp = nullptr;        // the host's edit record, once begin opened one
st_MeshEditOp guardedOp{};              // what the module sees instead
GuardedActivation::Crossings crossed;   // exceptions caught so far
GuardedActivation::Operation throwing = GuardedActivation::Operation::none;  // throws at call
uint64_t throwAt = 0;  // the call of `throwing` that throws, 1-based
uint64_t calls = 0;    // calls of `throwing` so far

// Throws into the plug-in when this is the call of `operation` that must.
void maybeThrow(GuardedActivation::Operation operation) {
  if (operation != throwing || ++calls != throwAt) return;
  throw std::bad_alloc();
}

// A scan's callback and data as the module gave them.
template <typename Func>
struct Callback {
  Func func;
  void* data;
};

template <typename Info, typename Func>
EDError intoPlugin(void* data, const Info* info) {
  const auto* callback = static_cast<const Callback<Func>*>(data);
  Section plugin(true);
  try {
    return callback->func(callback->data, info);
  } catch (...) {
    ++crossed.fromPlugin;
    return EDERR_BADARGS;
  }
}

// Calls a host operation as the host's code.
template <typename Result, typename Call>
Result intoHost(Result failed, Call call) {
  Section host(false);
  try {
    return call();
  } catch (...) {
    ++crossed.fromHost;
    return failed;
  }
}

void guardedDone(st_EDState* state, EDError error, int selm) {
  maybeThrow(GuardedActivation::Operation::done);
  intoHost<int>(0, [&] {
    hostOp->done(state, error, selm);
    return 0;
  });
}

EDError guardedPointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layers) {
  maybeThrow(GuardedActivation::Operation::pointScan);
  Callback<EDPointScanFunc> callback{func, data};
  return intoHost<EDError>(EDERR_BADARGS, [&] {
    return hostOp->pointScan(state, &intoPlugin<st_EDPointInfo, EDPointScanFunc>, &callback,
                             layers);
  });
}

EDError guardedPolyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layers) {
  maybeThrow(GuardedActivation::Operation::polyScan);
  Callback<EDPolyScanFunc> callback{func, data};
  return intoHost<EDError>(EDERR_BADARGS, [&] {
    return hostOp->polyScan(state, &intoPlugin<st_EDPolygonInfo, EDPolyScanFunc>, &callback,
                            layers);
  });
}

st_EDPointInfo* guardedPointInfo(st_EDState* state, st_GCorePoint* point) {
  maybeThrow(GuardedActivation::Operation::pointInfo);
  return intoHost<st_EDPointInfo*>(nullptr, [&] { return hostOp->pointInfo(state, point); });
}

st_EDPolygonInfo* guardedPolyInfo(st_EDState* state, st_GCorePolygon* polygon) {
  maybeThrow(GuardedActivation::Operation::polyInfo);
  return intoHost<st_EDPolygonInfo*>(nullptr, [&] { return hostOp->polyInfo(state, polygon); });
}

const char* guardedPolyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type) {
  maybeThrow(GuardedActivation::Operation::polyTag);
  return intoHost<const char*>(nullptr, [&] { return hostOp->polyTag(state, polygon, type); });
}

EDError guardedPolTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                      const char* text) {
  maybeThrow(GuardedActivation::Operation::polTag);
  return intoHost<EDError>(EDERR_BADARGS,
                           [&] { return hostOp->polTag(state, polygon, type, text); });
}

st_MeshEditOp* guardedBegin(int pointBytes, int polygonBytes, EltOpSelect selm) {
  maybeThrow(GuardedActivation::Operation::begin);
  hostOp =
      intoHost<st_MeshEditOp*>(nullptr, [&] { return hostBegin(pointBytes, polygonBytes, selm); });
  if (hostOp == nullptr) return nullptr;
  // The same state, every operation through the boundary; the members the
  // plug-in has no use for go to the host as they are.
  guardedOp = *hostOp;
  guardedOp.done = guardedDone;
  guardedOp.pointScan = guardedPointScan;
  guardedOp.polyScan = guardedPolyScan;
  guardedOp.pointInfo = guardedPointInfo;
  guardedOp.polyInfo = guardedPolyInfo;
  guardedOp.polyTag = guardedPolyTag;
  guardedOp.polTag = guardedPolTag;
  return &guardedOp;
}

int guardedActivate(int version, GlobalFunc* global, void* local, void* serverData) {
  hostBegin = reinterpret_cast<MeshEditBegin>(local);
  Section plugin(true);
  try {
    return moduleActivate(version, global, reinterpret_cast<void*>(&guardedBegin), serverData);
  } catch (...) {
    ++crossed.fromPlugin;
    return ACTIVATE_BAD_APPLICATION;
  }
}

}  // namespace

void GuardedActivation::throwFromHost(Operation operation, uint64_t call) {
  throwing = operation;
  throwAt = call;
}

standin::ActivationReport GuardedActivation::run(standin::Host& host,
                                                 const standin::Module& module) {
  moduleActivate = module.server().activate;
  crossed = Crossings{};
  calls = 0;
  standin::ActivationReport report = host.activate(&guardedActivate);
  moduleActivate = nullptr;
  hostBegin = nullptr;
  hostOp = nullptr;
  throwing = Operation::none;
  return report;
}

GuardedActivation::Crossings GuardedActivation::crossings() {
  return crossed;
}
