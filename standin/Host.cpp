/*
 * Runs a plug-in's activation function against a mesh and serves the mesh-edit record the plug-in
 * asks for. activate puts the host in a thread-local pointer, where the static begin finds it and
 * opens an edit. The plug-in then calls through the function pointers in op_, each of which gets
 * its host back from the state argument and counts the call in recorder_. elements_ supplies point
 * and polygon records, coverage_ says which elements are foreground, and tags_ holds tag changes
 * apart from the mesh. done closes the edit and commits the tags when the plug-in reports no
 * error; an edit still open when the plug-in returns is closed without a commit.
 */
#include "standin/Host.h"

#include <cassert>
#include <new>

namespace standin {

namespace {

// The host whose activation is running on this thread; begin has no
// context argument, so it finds its host here.
thread_local Host* activeHost = nullptr;

// Counts one call where calls are being counted now: in the running scan's
// counts, or in those of the calls outside scans. One increment per call;
// the totals are summed when the activation ends.
#define AUTOPARTS_COUNT_CALL(host, field) (++(host)->recorder_.counts().field)

// The names of the mesh-edit record's members, by their 1-based number.
constexpr const char* memberNames[] = {
    "",          "state",     "layerNum",  "done",       "pointCount", "polyCount",
    "pointScan", "polyScan",  "pointInfo", "polyInfo",   "polyNormal", "addPoint",
    "addFace",   "addCurve",  "addQuad",   "addTri",     "addPatch",   "remPoint",
    "remPoly",   "pntMove",   "polSurf",   "polPnts",    "polFlag",    "polTag",
    "pntVMap",   "addPoly",   "addIPnt",   "initUV",     "pointVSet",  "pointVGet",
    "polyTag",   "pntSelect", "polSelect", "pointVPGet", "pointVEval", "pntVPMap",
};

}  // namespace

// Fills op_ once, so begin can hand out the same record for each edit. The state member holds this
// host's own address, so a Host copied or moved bytewise would leave the record pointing at the
// old object.
Host::Host(Mesh& mesh, bool hugePageRecords, threads::ThreadPool* pool)
    : mesh_(mesh), elements_(mesh, hugePageRecords, pool), coverage_(mesh), tags_(mesh) {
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

// The running activation holds this host's address in activeHost and op_, and activate itself goes
// on using the members after the plug-in returns.
Host::~Host() {
  assert(!activating_ && "Host destroyed during an activation");
}

// Swaps the two point callbacks here, so that neither has to test for positions on each call.
// elements_ gets a bare address without a length, hence the size rule: a mesh of 4 points needs 12
// doubles. Null brings the mesh's own callbacks back.
void Host::setPointPositions(const std::vector<double>* positions) {
  assert((positions == nullptr || positions->size() == size_t{3} * mesh_.pointCount()) &&
         "three coordinates per point of the mesh");
  elements_.setPositions(positions == nullptr ? nullptr : positions->data());
  op_.pointScan = positions == nullptr ? &Host::pointScan : &Host::placedPointScan;
  op_.pointInfo = positions == nullptr ? &Host::pointInfo : &Host::placedPointInfo;
}

// runScan reads coverage_.all() once before its loop, so a change of layers from within a callback
// would mix the old answer with the new coverage.
void Host::setForegroundLayers(const std::vector<int32_t>& layers) {
  assert(!activating_ && "layers change between activations only");
  coverage_.setLayers(layers);
}

void Host::setAllLayersForeground() {
  coverage_.setAllLayers();
}

bool Host::pointCovered(uint32_t point) const {
  return coverage_.point(point);
}

bool Host::polygonCovered(uint32_t polygon) const {
  return coverage_.polygon(polygon);
}

ActivationReport Host::activate(const Module& module, int version) {
  return activate(module.server().activate, version);
}

// Returns the recorder's report of this run. The order matters: the recorder starts afresh and
// activeHost is set before the plug-in runs, because begin may be called at once. One thread-local
// pointer holds one host, so a nested activation on the same thread would overwrite it and then
// clear it.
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
    // Closes without tags_.commit(), so the mesh never gets this edit's tag changes; the next
    // tags_.open() drops them.
    close();
    recorder_.report().committed = false;
  }
  return recorder_.report();
}

uint32_t Host::pointBuffer(uint32_t point) const {
  return elements_.pointBuffer(point);
}

uint32_t Host::polygonBuffer(uint32_t polygon) const {
  return elements_.polygonBuffer(polygon);
}

bool Host::selectedAtBegin(uint32_t polygon) const {
  return elements_.userSelected(polygon);
}

// Returns null outside an activation, before any host exists to count the call or time it. Refused
// and failed calls are timed too. If open throws, editOpen_ is still false, so the plug-in may
// call begin again.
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
  AUTOPARTS_COUNT_CALL(this, begin);
  // One edit at a time: a second begin before done is refused and leaves the open edit as it was.
  // Zero buffer sizes are accepted, negative ones are not. The test of select relies on
  // EDSELECT_GLOBAL and EDSELECT_DIRECT being the lowest and highest accepted values.
  if (editOpen_ || pointBytes < 0 || polygonBytes < 0 || select < EDSELECT_GLOBAL ||
      select > EDSELECT_DIRECT) {
    recorder_.refused();
    return nullptr;
  }
  ActivationReport& report = recorder_.report();
  report.pointBufferBytes = pointBytes;
  report.polygonBufferBytes = polygonBytes;
  report.beginSelm = select;
  // Fresh buffers and flags; the edit sees the mesh's tags.
  elements_.open(pointBytes, polygonBytes, select, coverage_);
  tags_.open();
  // Set last, after both steps that may run out of memory, so a failed open does not count as an
  // open edit.
  editOpen_ = true;
  return &op_;
}

// Leaves tags_ alone: finish still has to commit its changes after this call.
void Host::close() {
  editOpen_ = false;
  elements_.close();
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

// Ends the edit in steps that keep the mesh whole on failure: checks, report, close, then the work
// that may throw, and last the change of the selection, which comes after the commit has
// succeeded.
void Host::finish(EDError error, int selm) {
  AUTOPARTS_COUNT_CALL(this, done);
  // A done from inside a scan callback is refused, since the loop in runScan still reads elements_
  // after the callback returns. The edit stays open and can be ended after the scan.
  if (!editOpen_ || recorder_.scanning()) {
    recorder_.refused();
    return;
  }
  ActivationReport& report = recorder_.report();
  ++report.doneCalls;
  report.doneError = error;
  report.doneSelm = selm;
  close();
  // The plug-in's own error discards the edit: the report keeps the error and selm, but tags and
  // selection in the mesh stay as they were.
  if (error != EDERR_NONE) return;
  // A kept edit may ask for the user's selection to go; the edit adds no
  // elements for EDDONE_SELECT_NEW to select. The flags the edit began with
  // are copied first, for selectedAtBegin.
  const bool clear = (selm & EDDONE_CLEAR_SELECTION) != 0;
  try {
    if (clear) elements_.keepFlagsAtBegin();
    tags_.commit();
  } catch (const std::bad_alloc&) {
    outOfMemory();  // the mesh keeps its old tags, and its selection
    return;
  }
  report.committed = true;
  if (clear) mesh_.clearSelection();
}

int Host::pointCount(st_EDState* state, EltOpLayer layer, int mode) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, pointCount);
  return host->count(true, layer, mode);
}

int Host::polyCount(st_EDState* state, EltOpLayer layer, int mode) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, polyCount);
  return host->count(false, layer, mode);
}

// Shared by pointCount and polyCount. A bad layer or mode, or no open edit, is recorded as refused
// and answers 0, the same value as a true count of nothing. Calls during a scan are allowed.
int Host::count(bool points, EltOpLayer layer, int mode) {
  if (!editOpen_ || (layer != EDLAYER_FOREGROUND && layer != EDLAYER_ALL) || mode < EDCOUNT_ALL ||
      mode > EDCOUNT_DELETED) {
    recorder_.refused();
    return 0;
  }
  // No point is ever deleted; a point is selected when every point is.
  if (points && mode == EDCOUNT_DELETED) return 0;
  // Point flags are one value for the whole mesh, so selected points are either none or all that
  // the layer admits; the latter case falls through to the plain count below.
  if (points && mode == EDCOUNT_SELECTED && elements_.pointFlags() == 0) return 0;
  const bool all = layer == EDLAYER_ALL || coverage_.all();
  uint64_t counted = 0;
  if (points) {
    counted = all ? mesh_.pointCount() : coverage_.coveredPoints();
  } else {
    // Tests layer first, then mode. With 5 polygons, 0 to 2 in the foreground and 1 and 4
    // selected, EDCOUNT_SELECTED gives 1 for EDLAYER_FOREGROUND and 2 for EDLAYER_ALL.
    for (uint32_t q = 0; q < mesh_.polygonCount(); ++q) {
      if (!all && !coverage_.polygon(q)) continue;
      if (mode == EDCOUNT_SELECTED && !elements_.selected(q)) continue;
      if (mode == EDCOUNT_DELETED && (elements_.polygonFlags(q) & EDFLAG_DELETED) == 0) continue;
      ++counted;
    }
  }
  return static_cast<int>(counted);
}

// The common loop of the point and polygon scans. show turns an index into the record the callback
// gets, and the first result other than EDERR_NONE ends the scan and is returned. covered is
// indexed by element number and is read only when coverage_.all() is false.
template <typename Info, typename Show>
EDError Host::runScan(bool points, EltOpLayer layer, EDError (*func)(void*, const Info*),
                      void* data, size_t count, const std::vector<uint8_t>& covered, Show show) {
  // Only the foreground, only in an open edit, never inside another scan.
  if (!editOpen_ || recorder_.scanning() || layer != EDLAYER_FOREGROUND || func == nullptr) {
    recorder_.refused();
    // A wrong layer decides the code even when another condition failed too.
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
  // Taken after beginScan, so the running scan's entry is the last one in the report.
  const size_t scanIndex = recorder_.report().scans.size() - 1;
  // Layers change between activations only: read once, not after every callback.
  const bool all = coverage_.all();
  try {
    for (size_t i = 0; i < count && result == EDERR_NONE; ++i) {
      // The mask works as a remainder only while scanProgressStride is a power of two: a stride of
      // 4 would give the mask 3 and report at 0, 4, 8. It comes before the coverage test, so
      // progress moves on through uncovered elements as well.
      if ((i & (scanProgressStride - 1)) == 0 && scanProgress_) {
        scanProgress_(scanIndex, points, i, count);
      }
      if (!all && covered[i] == 0) continue;
      // Counted before the callback, so the element that stops the scan is included: with 2, 3 and
      // 5 covered and an error at 3, visited is 2.
      ++visited;
      result = func(data, show(i));
    }
  } catch (const std::bad_alloc&) {
    result = outOfMemory();
  }
  // Reached after a normal end, a plug-in error and a memory failure alike, so a scan that
  // beginScan started is also ended in the recorder.
  recorder_.endScan(visited, result);
  return result;
}

EDError Host::pointScan(st_EDState* state, EDPointScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, pointScan);
  EditElements& elements = host->elements_;
  return host->runScan(
      true, layer, func, data, host->mesh_.pointCount(), host->coverage_.points(),
      [&elements](size_t p) { return elements.scanPoint(static_cast<uint32_t>(p)); });
}

EDError Host::polyScan(st_EDState* state, EDPolyScanFunc func, void* data, EltOpLayer layer) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, polyScan);
  EditElements& elements = host->elements_;
  return host->runScan(
      false, layer, func, data, host->mesh_.polygonCount(), host->coverage_.polygons(),
      [&elements](size_t q) { return elements.scanPolygon(static_cast<uint32_t>(q)); });
}

// Turns the plug-in's point identity into its number first; an identity that has none is recorded
// as refused and answered with null.
st_EDPointInfo* Host::pointInfo(st_EDState* state, st_GCorePoint* point) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, pointInfo);
  uint32_t number;
  if (!host->elements_.pointNumber(point, &number)) return host->refusedPoint();
  return host->elements_.lookUpPoint(point, number);
}

// Stands in for pointScan while positions are set, and differs only in calling scanPlacedPoint. It
// counts under the same pointScan field, so the totals do not depend on which of the two is
// installed.
EDError Host::placedPointScan(st_EDState* state, EDPointScanFunc func, void* data,
                              EltOpLayer layer) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, pointScan);
  EditElements& elements = host->elements_;
  return host->runScan(
      true, layer, func, data, host->mesh_.pointCount(), host->coverage_.points(),
      [&elements](size_t p) { return elements.scanPlacedPoint(static_cast<uint32_t>(p)); });
}

st_EDPointInfo* Host::placedPointInfo(st_EDState* state, st_GCorePoint* point) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, pointInfo);
  uint32_t number;
  if (!host->elements_.pointNumber(point, &number)) return host->refusedPoint();
  return host->elements_.lookUpPlacedPoint(point, number);
}

st_EDPolygonInfo* Host::polyInfo(st_EDState* state, st_GCorePolygon* polygon) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, polyInfo);
  uint32_t number;
  if (!host->elements_.polygonNumber(polygon, &number)) return host->refusedPolygon();
  return host->elements_.lookUpPolygon(number);
}

st_EDPointInfo* Host::refusedPoint() {
  recorder_.refused();
  return nullptr;
}

st_EDPolygonInfo* Host::refusedPolygon() {
  recorder_.refused();
  return nullptr;
}

// Reads through tags_, so the plug-in sees tags it set earlier in the same edit. A type other than
// ED_TAG_PART gives null without being recorded as refused, unlike in polTag.
const char* Host::polyTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, polyTag);
  uint32_t number;
  if (!host->elements_.polygonNumber(polygon, &number)) {
    host->recorder_.refused();
    return nullptr;
  }
  return type == ED_TAG_PART ? host->tags_.text(number) : nullptr;
}

EDError Host::polTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                     const char* text) {
  Host* host = self(state);
  AUTOPARTS_COUNT_CALL(host, polTag);
  uint32_t number;
  // A foreign identity, another tag type, no text: refused.
  if (!host->elements_.polygonNumber(polygon, &number) || type != ED_TAG_PART || text == nullptr) {
    host->recorder_.refused();
    return EDERR_BADARGS;
  }
  try {
    host->tags_.set(number, text);
  } catch (const std::bad_alloc&) {
    // The polygon keeps its former tag, and the edit stays open for further calls.
    return host->outOfMemory();
  }
  return EDERR_NONE;
}

// Takes the result and argument types from the record member's own pointer type, so each refusal
// has exactly the signature the member needs. The member number is a template argument because the
// call itself carries nothing that tells which member was used: call<11, nullptr> records
// "addPoint" and returns null.
template <typename R, typename... Args>
struct Host::Refusal<R (*)(st_EDState*, Args...)> {
  template <int member, R answer>
  static R call(st_EDState* state, Args... /*arguments*/) {
    self(state)->recordUnused(member);
    return answer;
  }
};

// Gives the members that the constructor does not set a function to call, so a plug-in using one
// gets an answer instead of jumping through an unset pointer. Each number must match the member's
// place in memberNames, or the report names the wrong one. Members returning pointers answer null,
// those returning a value 0, and those returning an error code EDERR_BADARGS.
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

// Marks the report and returns the code, so callbacks with an EDError result can return this call
// directly; begin and finish need just the mark.
EDError Host::outOfMemory() {
  recorder_.report().outOfMemory = true;
  return EDERR_NOMEMORY;
}

// The index is not checked: it must lie within memberNames, whose last entry is 35.
void Host::recordUnused(int member) {
  recorder_.unused(memberNames[member]);
}

}  // namespace standin
