#include "bench/ActivationSuite.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "bench/AllocationCounter.h"
#include "bench/Floors.h"
#include "bench/IdealHost.h"
#include "bench/MeshFiles.h"
#include "detection/AutomaticName.h"
#include "detection/PolyPointLister.h"
#include "standin/HugePages.h"

#ifdef AUTOPARTS_BENCH_OBJ
#include "tool/formats/obj/ObjDocument.h"
#endif

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// glibc's starting allocator state, held fixed: blocks of 128 KiB and more
// are mapped afresh, and freed memory above 128 KiB goes back to the system.
void coldAllocator() {
  // This undoes the zero that warmAllocator sets; with it still in place no block would be mapped,
  // whatever the threshold says.
  mallopt(M_MMAP_MAX, 65536);
  // Setting the threshold explicitly also turns off glibc's dynamic adjustment. Otherwise freeing
  // a mapped block would raise the threshold, and later iterations would get reused heap memory
  // where the first got fresh pages.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  malloc_trim(0);
}

// The allocator keeps every page it ever got: a later run reuses them.
void warmAllocator() {
  // With mapping off, large blocks come from the heap too, so freeing them does not unmap their
  // pages. The 1 GiB trim threshold then keeps the free top of the heap from going back to the
  // system.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Before a timed run: no free page left mapped, so all memory is fresh.
void freshMemory() {
  malloc_trim(0);
}

// The library multiplies an iteration-invariant rate by the iterations and divides it by the total
// time; kInvert then turns the quotient over. With 1,000,000 positions the value is 0.001; at 5 ms
// an iteration the rate is 0.2, and inverted it reads 5 ns per position.
void setRates(benchmark::State& state, const CaseFigures& f) {
  state.counters["ns_per_pos"] = benchmark::Counter(
      static_cast<double>(f.positions) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["polys_per_s"] = benchmark::Counter(static_cast<double>(f.polygons),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// Sorts what the module allocated into the structures that account for it.
void explainAllocations(CaseFigures* f) {
  using ElemFrame = _MAFrame_const<dlisterel<st_GCorePolygon*>, 4096>;
  using PolyFrame = _MAFrame_const<st_GCorePolygon*, 4096>;
  // The totals cover the time since the last reset. timeActivations resets before each iteration,
  // so what is sorted here is the last activation alone, not the sum of all.
  const AllocationCounter::Totals& t = AllocationCounter::totals();
  // An array of records carries the element count before it (its destructor is not trivial).
  const uint64_t recordArray = sizeof(PolyPointLister::PointInfo) * f->points + sizeof(size_t);
  f->recordBytes = f->frameBytes = f->stackBytes = f->elemFrames = f->polyFrames = 0;
  // Sizes that found no room in the counter's table have lost their identity, so their bytes count
  // as unexplained from the start.
  f->unexplainedBytes = t.otherSizesBytes;
  for (int s = 0; s < t.sizeCount; ++s) {
    const uint64_t size = t.sizes[s].size;
    const uint64_t bytes = size * t.sizes[s].calls;
    // A stack array holds 256 * 2^k four-byte indices.
    const bool stackSize =
        size >= 1024 && size % 1024 == 0 && ((size / 1024) & (size / 1024 - 1)) == 0;
    // The frame sizes are tested first, so a size that also fits a later pattern counts as frames.
    // In the stack test, 2048 passes (2 & 1 is 0) and 3072 fails (3 & 2 is 2). The record array
    // and each stack size may occur once; a second call of the same size makes all its bytes
    // unexplained.
    if (size == sizeof(ElemFrame)) {
      f->elemFrames += t.sizes[s].calls, f->frameBytes += bytes;
    } else if (size == sizeof(PolyFrame)) {
      f->polyFrames += t.sizes[s].calls, f->frameBytes += bytes;
    } else if (size == recordArray && t.sizes[s].calls == 1) {
      f->recordBytes += bytes;
    } else if (stackSize && t.sizes[s].calls == 1) {
      f->stackBytes += bytes;
    } else {
      f->unexplainedBytes += bytes;
    }
  }
  // Every position is a listing: one slot and one element, 4096 to a frame.
  const uint64_t framesNeeded = (f->positions + 4095) / 4096;
  // The frame count rounds up: 4097 positions need (4097 + 4095) / 4096 = 2 frames, and none need
  // 0. Frames and records must match exactly, while the stack has an upper bound, 32 bytes per
  // point plus 8 KiB: for 1000 points, 40,192 bytes.
  f->modelHolds = f->unexplainedBytes == 0 && f->elemFrames == framesNeeded &&
                  f->polyFrames == framesNeeded && f->recordBytes == recordArray &&
                  f->stackBytes <= 8 * uint64_t{4} * (f->points + 256);
}

}  // namespace

ActivationSuite::ActivationSuite(BenchOptions options, std::unique_ptr<standin::Module> module,
                                 double faultNs)
    : options_(std::move(options)), module_(std::move(module)), faultNs_(faultNs) {
  coldAllocator();
  for (const Shape& shape : generatedShapes(options_.smoke)) {
    sources_.push_back(CaseSource{shape.name + "/" + shape.sizeName, shape, ""});
  }
  for (const std::string& file : options_.meshes) {
    // The case is named after the last path component, so "meshes/cube.obj" becomes "cube.obj"; a
    // path without a slash is kept whole.
    const size_t slash = file.find_last_of('/');
    sources_.push_back(
        CaseSource{file.substr(slash == std::string::npos ? 0 : slash + 1), Shape{}, file});
  }
}

// Looks up with find, not operator[], so that asking for a case that did not run adds no entry.
// The static fallback keeps the returned reference valid in that case as well.
const CaseFigures& ActivationSuite::figures(const std::string& name) const {
  static const CaseFigures none{};
  const auto it = figures_.find(name);
  return it == figures_.end() ? none : it->second;
}

void ActivationSuite::registerBenchmarks() {
  const bool huge = options_.hugePages && standin::hugePagesOffered();
  // The outer loop runs over the cases, so that one case's benchmarks follow each other and share
  // the mesh that load holds. With the loops swapped, load would have to rebuild a mesh for nearly
  // every benchmark.
  for (const CaseSource& source : sources_) {
    add("read_floor/", &ActivationSuite::readFloor, source);
    add("union_find/", &ActivationSuite::unionFind, source);
    add("design_floor/", &ActivationSuite::designFloor, source);
    add("activation/", &ActivationSuite::activation, source);
    if (huge) add("activation_huge/", &ActivationSuite::activationHuge, source);
    add("activation_warm/", &ActivationSuite::activationWarm, source);
  }
}

// Binds a body and its case into one registered benchmark. Manual time lets the bodies keep their
// preparation, such as trimming and restoring tags, out of the result. The fixed iteration count
// stops the library from calling the body repeatedly to find a count of its own.
void ActivationSuite::add(const std::string& kind, Body body, const CaseSource& source) {
  const std::string name = kind + source.name;
  const CaseSource* case_ = &source;  // lives as long as sources_, which no longer changes
  // The library owns what it registers, until the process ends (the
  // analyzer, not seeing into the library, would take it for a leak).
#ifndef __clang_analyzer__
  benchmark::RegisterBenchmark(
      name.c_str(), [this, body, case_](benchmark::State& state) { (this->*body)(state, *case_); })
      ->UseManualTime()
      ->Iterations(options_.smoke ? 2 : options_.iterations)
      ->Unit(benchmark::kMillisecond);
#endif
}

void ActivationSuite::releaseCase() {
  loaded_ = LoadedCase{};
}

void ActivationSuite::fail(const std::string& what) {
  failures_.push_back(what);
  std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
}

// Takes the times by value because it sorts them. An empty list gives 0, which the ratio counters
// treat as not measured.
double ActivationSuite::figure(std::vector<double> times) const {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  if (options_.best) return times.front() * 1e9;
  // The median: the machine may be shared, and one disturbed iteration should not move it.
  const size_t middle = times.size() / 2;
  // An even count averages the two middle times: 1, 2, 4 and 9 ms give (2 + 4) / 2 = 3 ms,
  // returned as 3,000,000 ns.
  const double median =
      times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  return median * 1e9;
}

// Sets loaded_.mesh and loaded_.owner together. The owner is a shared_ptr<void>, which still runs
// the right destructor, so one field can hold either a bare mesh or a whole document.
void ActivationSuite::loadMesh(const CaseSource& source) {
  if (source.file.empty()) {
    auto mesh = std::make_shared<standin::Mesh>();
    buildShape(source.shape, mesh.get());
    loaded_.mesh = mesh.get();
    loaded_.owner = mesh;
    return;
  }
  // A file that cannot be read runs as an empty mesh, after its message.
  auto empty = std::make_shared<standin::Mesh>();
  loaded_.mesh = empty.get();
  loaded_.owner = empty;
#ifdef AUTOPARTS_BENCH_OBJ
  tool::Outcome<std::unique_ptr<tool::ObjDocument>> read = tool::ObjDocument::readFile(source.file);
  if (read) {
    // The mesh is reached through the document, so the document itself must become the owner;
    // keeping just the mesh pointer would leave it dangling when this block ends.
    std::shared_ptr<tool::ObjDocument> document = std::move(read).value();
    loaded_.mesh = &document->mesh();
    loaded_.owner = document;
  } else {
    fail(read.failure().message);
  }
#else
  fail(source.file + ": this build has no OBJ reader");
#endif
}

// Exports generated shapes; a case that came from a file is skipped. It runs from load, before any
// activation has changed the mesh's tags or selection.
void ActivationSuite::writeMesh(const CaseSource& source) {
  if (options_.writeDir.empty() || !source.file.empty()) return;
  std::string error;
  std::string file = source.name;
  // Case names contain a slash between shape and size, which would otherwise name a subdirectory
  // of writeDir.
  std::replace(file.begin(), file.end(), '/', '_');
  const standin::Mesh& mesh = *loaded_.mesh;
  if (!writeBinaryMesh(mesh, options_.writeDir + "/" + file + ".bin", &error)) fail(error);
  if (options_.writeObj && !writeObjMesh(mesh, options_.writeDir + "/" + file + ".obj", &error)) {
    fail(error);
  }
}

// The returned reference is to loaded_ itself, so loading another case replaces what it refers to.
// Callers fetch it anew at the start of each body.
ActivationSuite::LoadedCase& ActivationSuite::load(const CaseSource& source) {
  if (loaded_.name == source.name) return loaded_;
  // The old case is dropped before the new mesh is built, so that two meshes are not held at once.
  loaded_ = LoadedCase{};
  coldAllocator();
  // The name is set before the mesh is read. A file that fails to load therefore still counts as
  // the held case, and the next bodies reuse its empty mesh instead of reading it and reporting it
  // again.
  loaded_.name = source.name;
  loadMesh(source);
  writeMesh(source);
  standin::Mesh& mesh = *loaded_.mesh;
  loaded_.host = std::make_unique<standin::Host>(mesh);
  loaded_.parts.assign(mesh.polygonCount(), 0);
  // These snapshots must be taken before the first activation, because restoreTags brings the mesh
  // back to exactly this state.
  loaded_.tags = mesh.tagIds();
  loaded_.tagTable = mesh.tags();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) loaded_.selected.push_back(mesh.selected(q));
  loaded_.expected.assign(mesh.polygonCount(), 0);
  // Creates the entry if there is none. A std::map leaves references to its elements valid when
  // others are added, so the bodies may hold theirs throughout a run.
  CaseFigures& f = figures_[source.name];
  f.polygons = mesh.polygonCount();
  f.points = mesh.pointCount();
  f.positions = mesh.positionCount();
  f.parts = unionFindParts(mesh, loaded_.expected.data());
  return loaded_;
}

void ActivationSuite::readFloor(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    // The result is not used otherwise; DoNotOptimize keeps the compiler from removing the read
    // being timed.
    benchmark::DoNotOptimize(readAllPositions(*c.mesh));
    const double elapsed = seconds(Clock::now() - start);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  f.readNs = figure(times);
  setRates(state, f);
}

void ActivationSuite::unionFind(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  std::vector<double> times;
  for (auto _ : state) {
    // Trimming comes before the clock starts: its own cost is left out, while the page faults it
    // causes in the run are counted.
    freshMemory();
    const auto start = Clock::now();
    // Writes to parts, not expected, so the reference that the activations are checked against
    // stays as load computed it.
    benchmark::DoNotOptimize(unionFindParts(*c.mesh, c.parts.data()));
    const double elapsed = seconds(Clock::now() - start);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  f.unionFindNs = figure(times);
  setRates(state, f);
}

// Sums the time of each step over the iterations: slots 0 to 3 are the scans, 4 is begin, 5 is
// done and 6 is what remains of the elapsed time. If 10 ms elapsed and the timed steps took 8 ms,
// slot 6 gains 2 ms. A scan beyond the fourth would fall into slot 6 as well.
void ActivationSuite::designFloor(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  IdealHost host(*c.mesh);
  std::vector<double> times;
  double passes[7] = {};
  int returned = 0;
  for (auto _ : state) {
    freshMemory();
    const auto start = Clock::now();
    returned = host.activate(module_->server().activate);
    const double elapsed = seconds(Clock::now() - start);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
    // The same steps as the activation's pass table, as this host timed them.
    const IdealHost::StepTimes& steps = host.stepTimes();
    double timed = static_cast<double>(steps.begin + steps.done);
    for (size_t s = 0; s < steps.scanCount && s < 4; ++s) {
      passes[s] += static_cast<double>(steps.scans[s]);
      timed += static_cast<double>(steps.scans[s]);
    }
    passes[4] += static_cast<double>(steps.begin);
    passes[5] += static_cast<double>(steps.done);
    passes[6] += elapsed * 1e9 - timed;
  }
  for (int p = 0; p < 7; ++p)
    f.floorPassNs[p] = passes[p] / static_cast<double>(state.iterations());
  // The passes above are means, while this is the median or the least, so the passes need not add
  // up to it.
  f.floorNs = figure(times);
  setRates(state, f);
  // The same parts as union-find's, or the floor is no floor of this job.
  if (returned != 0 || !host.committed()) fail(source.name + ": the floor's activation failed");
  // The host holds the last iteration's result, so that is the one compared. A failed activation
  // skips the loop, and the first difference ends it, to report one line instead of one per
  // polygon.
  for (uint32_t q = 0; q < c.mesh->polygonCount() && returned == 0; ++q) {
    if (host.polygonBuffer(q) != c.expected[q]) {
      fail(source.name + ": on the ideal host polygon " + std::to_string(q) + " got part " +
           std::to_string(host.polygonBuffer(q)) + ", union-find says " +
           std::to_string(c.expected[q]));
      break;
    }
  }
}

// Without this, a run would start from the tags and selection its predecessor left and so do
// different work. The ids refer to texts in the table, so both are restored together.
void ActivationSuite::restoreTags() {
  loaded_.mesh->tags() = loaded_.tagTable;
  // swapTagIds gets a copy, because it takes the vector by non-const pointer and the snapshot must
  // last for later iterations.
  std::vector<int32_t> tags = loaded_.tags;
  loaded_.mesh->swapTagIds(&tags);
  for (uint32_t q = 0; q < loaded_.selected.size(); ++q) {
    loaded_.mesh->setSelected(q, loaded_.selected[q] != 0);
  }
}

void ActivationSuite::timeActivations(benchmark::State& state, standin::Host& host,
                                      size_t hugeHeapBytes, std::vector<double>* times,
                                      double* faults, double* passes,
                                      standin::ActivationReport* last) {
  // The preparation order matters: the tags are restored first, so that the memory this frees can
  // be trimmed, and the counters are reset last, so that none of the preparation is counted. The
  // fault count is read just outside the clock.
  for (auto _ : state) {
    restoreTags();
    freshMemory();
    if (hugeHeapBytes > 0) AllocationCounter::adviseHugePages(true, hugeHeapBytes);
    AllocationCounter::reset();
    const uint64_t faultsBefore = minorFaults();
    const auto start = Clock::now();
    *last = host.activate(*module_);
    const double elapsed = seconds(Clock::now() - start);
    *faults += static_cast<double>(minorFaults() - faultsBefore);
    state.SetIterationTime(elapsed);
    times->push_back(elapsed);
    // The scans, begin and done as the host timed them; the rest is the lister's set-up and
    // release.
    double timed = static_cast<double>(last->beginNanoseconds + last->doneNanoseconds);
    for (size_t s = 0; s < last->scans.size() && s < 4; ++s) {
      passes[s] += static_cast<double>(last->scans[s].nanoseconds);
      timed += static_cast<double>(last->scans[s].nanoseconds);
    }
    passes[4] += static_cast<double>(last->beginNanoseconds);
    passes[5] += static_cast<double>(last->doneNanoseconds);
    passes[6] += elapsed * 1e9 - timed;
  }
}

void ActivationSuite::activation(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  std::vector<double> times;
  double faults = 0;
  double passes[7] = {};
  freshMemory();
  // The base is read after the trim and before the first run, and the peak is then set back, so
  // that peakRss does not include an earlier benchmark's higher peak.
  f.baseRss = residentBytes();
  resetPeakResident();
  standin::ActivationReport report;
  timeActivations(state, *c.host, 0, &times, &faults, passes, &report);
  const auto n = static_cast<double>(state.iterations());
  f.peakRss = peakResidentBytes();
  f.activationNs = figure(times);
  f.faults = faults / n;
  for (int p = 0; p < 7; ++p) f.passNs[p] = passes[p] / n;
  const AllocationCounter::Totals& t = AllocationCounter::totals();
  // Copied now, because the totals are live and the next timeActivations resets them.
  f.pluginBytes = t.pluginBytes;
  f.pluginCalls = t.pluginCalls;
  f.pluginPeakLive = t.pluginPeakLive;
  explainAllocations(&f);
  if (!f.modelHolds) fail(source.name + ": the module's allocations do not match its structures");
  checkActivation(report, *c.host, source);

  setRates(state, f);
  // The divisor is zero when that benchmark did not run, for instance because a filter left it
  // out; the ratio is then omitted.
  if (f.unionFindNs > 0) state.counters["x_union_find"] = f.activationNs / f.unionFindNs;
  if (f.floorNs > 0) state.counters["x_floor"] = f.activationNs / f.floorNs;
  state.counters["B_per_pos"] =
      static_cast<double>(f.pluginBytes) / static_cast<double>(f.positions);
  state.counters["B_per_point"] =
      static_cast<double>(f.pluginBytes) / static_cast<double>(f.points);
  state.counters["faults"] = f.faults;
  state.counters["peak_MB"] = static_cast<double>(f.peakRss) / 1e6;
}

void ActivationSuite::activationHuge(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  // A host of its own for these runs, its records in huge pages; the
  // module's memory is in huge pages too, its heap sized by what the module
  // allocates (as the 4 KiB runs counted it, or 48 B per position).
  if (c.hugeHost == nullptr) c.hugeHost = std::make_unique<standin::Host>(*c.mesh, true);
  const uint64_t moduleBytes = f.pluginBytes > 0 ? f.pluginBytes : 48 * f.positions;
  // The extra 4 MiB leave room for the 16-byte header and the rounding that the heap adds to each
  // block. For 1,000,000 positions without a count, the heap is 48,000,000 + 4,194,304 =
  // 52,194,304 bytes. If it fills up, further blocks come from malloc.
  const size_t heapBytes = static_cast<size_t>(moduleBytes) + (size_t{4} << 20);
  std::vector<double> times;
  double faults = 0;
  double passes[7] = {};
  standin::ActivationReport report;
  timeActivations(state, *c.hugeHost, heapBytes, &times, &faults, passes, &report);
  // The advice is process-wide; left on, it would put the module's blocks of the warm runs that
  // follow into huge pages too.
  AllocationCounter::adviseHugePages(false);
  checkActivation(report, *c.hugeHost, source);
  // Released here so that its records do not stay in memory during the benchmarks that follow.
  c.hugeHost.reset();
  f.hugeNs = figure(times);
  f.hugeFaults = faults / static_cast<double>(state.iterations());
  setRates(state, f);
  if (f.unionFindNs > 0) state.counters["x_union_find"] = f.hugeNs / f.unionFindNs;
  state.counters["faults"] = f.hugeFaults;
}

void ActivationSuite::activationWarm(benchmark::State& state, const CaseSource& source) {
  LoadedCase& c = load(source);
  CaseFigures& f = figures_[source.name];
  warmAllocator();
  // One run first, so that the allocator holds the pages that a run needs.
  restoreTags();
  c.host->activate(*module_);
  std::vector<double> times;
  double faults = 0;
  for (auto _ : state) {
    // There is no freshMemory here, unlike in the cold runs: trimming would give back the pages
    // that the untimed run left in the allocator.
    restoreTags();
    const uint64_t faultsBefore = minorFaults();
    const auto start = Clock::now();
    c.host->activate(*module_);
    const double elapsed = seconds(Clock::now() - start);
    faults += static_cast<double>(minorFaults() - faultsBefore);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  // Restores the thresholds and trims the pages kept so far, so that whatever runs next starts
  // cold again.
  coldAllocator();
  f.warmNs = figure(times);
  f.warmFaults = faults / static_cast<double>(state.iterations());
  setRates(state, f);
  state.counters["faults"] = f.warmFaults;
}

// Checks the last activation against the held case, so it must be called while source is still
// loaded and before restoreTags undoes the tags it reads. It stops at the first failure, which
// gives at most one line per call.
void ActivationSuite::checkActivation(const standin::ActivationReport& report,
                                      const standin::Host& host, const CaseSource& source) {
  const LoadedCase& c = loaded_;
  if (report.returned != 0 || report.doneCalls != 1 || report.doneError != 0 || !report.committed ||
      report.scans.size() != 4) {
    fail(source.name + ": the activation did not end its edit with success");
    return;
  }
  for (uint32_t q = 0; q < c.mesh->polygonCount(); ++q) {
    if (host.polygonBuffer(q) != c.expected[q]) {
      fail(source.name + ": polygon " + std::to_string(q) + " got part " +
           std::to_string(host.polygonBuffer(q)) + ", union-find says " +
           std::to_string(c.expected[q]));
      return;
    }
  }
  // The last polygon: named after its part, unless it is unselected or a user named it.
  if (c.expected.empty()) return;
  // The empty check above matters here: with no polygons, the unsigned count minus one would wrap
  // round.
  const uint32_t last = c.mesh->polygonCount() - 1;
  const int32_t before = c.tags[last];
  // Uses the selection as the host saw it at begin, since the mesh's own is cleared by the end of
  // a run. The test for none comes first, so that no text is looked up for a polygon without a
  // tag.
  if (!host.selectedAtBegin(last) || (before != standin::TagTable::none &&
                                      !isAutomaticName(c.mesh->tags().text(before).c_str()))) {
    return;
  }
  char name[16];
  // The number is cut to five digits: part 7 gives "AutoPart00007" and part 123456 gives
  // "AutoPart23456". That makes 13 characters and a terminator, which fit the 16-byte buffer.
  std::snprintf(name, sizeof name, "AutoPart%05u", c.expected.back() % 100000);
  if (c.mesh->tag(last) == nullptr || *c.mesh->tag(last) != name) {
    fail(source.name + ": the last polygon is not tagged " + name);
  }
}

}  // namespace bench
