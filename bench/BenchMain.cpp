// autoparts-bench: how fast a whole activation is, what it allocates and how
// both grow, beside the practical floors for the same job.
//
// For every mesh (generated shapes, and OBJ files named with --mesh) it runs,
// on the same in-memory mesh, in this order:
//   read_floor/CASE        one read of every polygon-point index
//   union_find/CASE        union-find over the same indices, parts numbered
//   activation/CASE        the loaded module, through the stand-in host, from
//                          fresh memory as a first run in a new process
//   activation_warm/CASE   the same with the allocator keeping its pages
// then prints tables of times, ratios, memory and scaling. Options of its own:
//   --mesh FILE            an OBJ file to run as a case (repeatable)
//   --write-meshes DIR     write each generated mesh as DIR/CASE.bin and the
//                          times as DIR/times.tsv (for bench/scipy_components.py)
//   --write-obj            with --write-meshes, also write each as DIR/CASE.obj
//   --iterations N         timed iterations per benchmark (default 5)
//   --module PATH          the module to load (default: the one built beside)
//   --smoke                tiny shapes, two iterations; exit 1 on any mismatch
// Every other argument goes to Google Benchmark (--benchmark_filter=...).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Floors.h"
#include "bench/MeshFiles.h"
#include "bench/Shapes.h"
#include "detection/PolyPointLister.h"
#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/Module.h"

#ifdef AUTOPARTS_BENCH_OBJ
#include "tool/obj/ObjDocument.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// What one case is made from: a generated shape or a file.
struct CaseSource {
  std::string name;  // CASE in the benchmark names
  bench::Shape shape;
  std::string file;  // empty for a generated shape
};

// Figures gathered for one case, for the tables at the end.
struct CaseFigures {
  uint64_t polygons = 0, points = 0, positions = 0;
  uint32_t parts = 0;
  double readNs = 0, unionFindNs = 0, activationNs = 0, warmNs = 0;  // mean per iteration
  double passNs[7] = {};  // point scan, listing, assignment, naming, begin, done, the rest
  double faults = 0, warmFaults = 0;  // minor page faults per activation
  uint64_t pluginBytes = 0, pluginCalls = 0, pluginPeakLive = 0;
  uint64_t recordBytes = 0, frameBytes = 0, stackBytes = 0, unexplainedBytes = 0;
  uint64_t elemFrames = 0, polyFrames = 0;
  bool modelHolds = false;
  uint64_t baseRss = 0, peakRss = 0;
};

struct Options {
  std::vector<std::string> meshes;
  std::string writeDir;
  bool writeObj = false;
  std::string modulePath = AUTOPARTS_MODULE_PATH;
  int iterations = 5;
  bool smoke = false;
};

Options options;
std::unique_ptr<standin::Module> module;
std::vector<CaseSource> sources;
std::map<std::string, CaseFigures> figures;
std::vector<std::string> failures;  // checks that did not hold, one line each
double faultNs = 0;                 // one first touch of a fresh page, measured at start

// The one case held in memory at a time: benchmarks run case by case.
struct LoadedCase {
  std::string name;
  std::shared_ptr<void> owner;    // what holds the mesh: itself, or the file's document
  standin::Mesh* mesh = nullptr;  // the case's mesh, owned by owner
  std::unique_ptr<standin::Host> host;
  std::vector<uint32_t> expected;  // union-find's part of every polygon
  std::vector<uint32_t> parts;     // union-find's output buffer
  std::vector<int32_t> tags;       // every polygon's tag id as read, restored before each run
  standin::TagTable tagTable;      // the mesh's tag texts as read, restored with them
};
LoadedCase loaded;

void fail(const std::string& what) {
  failures.push_back(what);
  std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
}

// glibc's starting allocator state, held fixed: blocks of 128 KiB and more
// are mapped afresh, and freed memory above 128 KiB goes back to the system.
void coldAllocator() {
  mallopt(M_MMAP_MAX, 65536);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  malloc_trim(0);
}

// The allocator keeps every page it ever got: a later run reuses them.
void warmAllocator() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Before a timed run: no free page left mapped, so all memory is fresh.
void freshMemory() {
  malloc_trim(0);
}

LoadedCase& load(const CaseSource& source) {
  if (loaded.name == source.name) return loaded;
  loaded = LoadedCase{};
  coldAllocator();
  loaded.name = source.name;
  if (source.file.empty()) {
    auto mesh = std::make_shared<standin::Mesh>();
    bench::buildShape(source.shape, mesh.get());
    loaded.mesh = mesh.get();
    loaded.owner = mesh;
  } else {
    // A file that cannot be read runs as an empty mesh, after its message.
    auto empty = std::make_shared<standin::Mesh>();
    loaded.mesh = empty.get();
    loaded.owner = empty;
#ifdef AUTOPARTS_BENCH_OBJ
    std::string error;
    std::shared_ptr<tool::ObjDocument> document = tool::ObjDocument::readFile(source.file, &error);
    if (document != nullptr) {
      loaded.mesh = &document->mesh();
      loaded.owner = document;
    } else {
      fail(error);
    }
#else
    fail(source.file + ": this build has no OBJ reader");
#endif
  }
  standin::Mesh& mesh = *loaded.mesh;
  if (!options.writeDir.empty() && source.file.empty()) {
    std::string error;
    std::string file = source.name;
    std::replace(file.begin(), file.end(), '/', '_');
    if (!bench::writeBinaryMesh(mesh, options.writeDir + "/" + file + ".bin", &error)) {
      fail(error);
    }
    if (options.writeObj &&
        !bench::writeObjMesh(mesh, options.writeDir + "/" + file + ".obj", &error)) {
      fail(error);
    }
  }
  loaded.host = std::make_unique<standin::Host>(mesh);
  loaded.parts.assign(mesh.polygonCount(), 0);
  loaded.tags = mesh.tagIds();
  loaded.tagTable = mesh.tags();
  loaded.expected.assign(mesh.polygonCount(), 0);
  CaseFigures& f = figures[source.name];
  f.polygons = mesh.polygonCount();
  f.points = mesh.pointCount();
  f.positions = mesh.positionCount();
  f.parts = bench::unionFindParts(mesh, loaded.expected.data());
  return loaded;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The median of the iterations' times in ns: the machine may be shared, and
// one disturbed iteration should not move the figure.
double medianNs(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  const double median =
      times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  return median * 1e9;
}

void setRates(benchmark::State& state, const CaseFigures& f) {
  state.counters["ns_per_pos"] = benchmark::Counter(
      static_cast<double>(f.positions) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["polys_per_s"] = benchmark::Counter(static_cast<double>(f.polygons),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void readFloor(benchmark::State& state, const CaseSource* source) {
  LoadedCase& c = load(*source);
  CaseFigures& f = figures[source->name];
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(bench::readAllPositions(*c.mesh));
    const double elapsed = seconds(Clock::now() - start);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  f.readNs = medianNs(times);
  setRates(state, f);
}

void unionFind(benchmark::State& state, const CaseSource* source) {
  LoadedCase& c = load(*source);
  CaseFigures& f = figures[source->name];
  std::vector<double> times;
  for (auto _ : state) {
    freshMemory();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(bench::unionFindParts(*c.mesh, c.parts.data()));
    const double elapsed = seconds(Clock::now() - start);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  f.unionFindNs = medianNs(times);
  setRates(state, f);
}

// Sorts what the module allocated into the structures that account for it.
void explainAllocations(CaseFigures* f) {
  using ElemFrame = _MAFrame_const<dlisterel<st_GCorePolygon*>, 4096>;
  using PolyFrame = _MAFrame_const<st_GCorePolygon*, 4096>;
  const bench::AllocationCounter::Totals& t = bench::AllocationCounter::totals();
  // An array of records carries the element count before it (its destructor is not trivial).
  const uint64_t recordArray = sizeof(PolyPointLister::PointInfo) * f->points + sizeof(size_t);
  f->recordBytes = f->frameBytes = f->stackBytes = f->elemFrames = f->polyFrames = 0;
  f->unexplainedBytes = t.otherSizesBytes;
  for (int s = 0; s < t.sizeCount; ++s) {
    const uint64_t size = t.sizes[s].size;
    const uint64_t bytes = size * t.sizes[s].calls;
    // A stack array holds 256 * 2^k four-byte indices.
    const bool stackSize =
        size >= 1024 && size % 1024 == 0 && ((size / 1024) & (size / 1024 - 1)) == 0;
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
  f->modelHolds = f->unexplainedBytes == 0 && f->elemFrames == framesNeeded &&
                  f->polyFrames == framesNeeded && f->recordBytes == recordArray &&
                  f->stackBytes <= 8 * uint64_t{4} * (f->points + 256);
}

// Checks one activation's result against union-find's.
void checkActivation(const standin::ActivationReport& report, const CaseSource& source) {
  LoadedCase& c = loaded;
  if (report.returned != 0 || report.doneCalls != 1 || report.doneError != 0 || !report.committed ||
      report.scans.size() != 4) {
    fail(source.name + ": the activation did not end its edit with success");
    return;
  }
  for (uint32_t q = 0; q < c.mesh->polygonCount(); ++q) {
    if (c.host->polygonBuffer(q) != c.expected[q]) {
      fail(source.name + ": polygon " + std::to_string(q) + " got part " +
           std::to_string(c.host->polygonBuffer(q)) + ", union-find says " +
           std::to_string(c.expected[q]));
      return;
    }
  }
  // The last polygon: named after its part, unless it is unselected or a user named it.
  if (c.expected.empty()) return;
  const uint32_t last = c.mesh->polygonCount() - 1;
  const int32_t before = c.tags[last];
  if (!c.mesh->selected(last) || (before != standin::TagTable::none &&
                                  c.mesh->tags().text(before).compare(0, 8, "AutoPart") != 0)) {
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "AutoPart%05u", c.expected.back() % 100000);
  if (c.mesh->tag(last) == nullptr || *c.mesh->tag(last) != name) {
    fail(source.name + ": the last polygon is not tagged " + name);
  }
}

// Every polygon's tag and the table of texts as they were read, so that every
// run starts from the same mesh: names that an earlier run added are gone.
void restoreTags(LoadedCase* c) {
  c->mesh->tags() = c->tagTable;
  std::vector<int32_t> tags = c->tags;
  c->mesh->swapTagIds(&tags);
}

void activation(benchmark::State& state, const CaseSource* source) {
  LoadedCase& c = load(*source);
  CaseFigures& f = figures[source->name];
  std::vector<double> times;
  double faults = 0;
  double passes[7] = {};
  freshMemory();
  f.baseRss = bench::residentBytes();
  bench::resetPeakResident();
  standin::ActivationReport report;
  for (auto _ : state) {
    restoreTags(&c);
    freshMemory();
    bench::AllocationCounter::reset();
    const uint64_t faultsBefore = bench::minorFaults();
    const auto start = Clock::now();
    report = c.host->activate(*module);
    const double elapsed = seconds(Clock::now() - start);
    faults += static_cast<double>(bench::minorFaults() - faultsBefore);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
    double scanned = 0;
    for (size_t s = 0; s < report.scans.size() && s < 4; ++s) {
      passes[s] += static_cast<double>(report.scans[s].nanoseconds);
      scanned += static_cast<double>(report.scans[s].nanoseconds);
    }
    passes[4] += static_cast<double>(report.beginNanoseconds);
    passes[5] += static_cast<double>(report.doneNanoseconds);
    passes[6] += elapsed * 1e9 - scanned - static_cast<double>(report.beginNanoseconds) -
                 static_cast<double>(report.doneNanoseconds);
  }
  const auto n = static_cast<double>(state.iterations());
  f.peakRss = bench::peakResidentBytes();
  f.activationNs = medianNs(times);
  f.faults = faults / n;
  for (int p = 0; p < 7; ++p) f.passNs[p] = passes[p] / n;
  const bench::AllocationCounter::Totals& t = bench::AllocationCounter::totals();
  f.pluginBytes = t.pluginBytes;
  f.pluginCalls = t.pluginCalls;
  f.pluginPeakLive = t.pluginPeakLive;
  explainAllocations(&f);
  if (!f.modelHolds) fail(source->name + ": the module's allocations do not match its structures");
  checkActivation(report, *source);

  setRates(state, f);
  if (f.unionFindNs > 0) state.counters["x_union_find"] = f.activationNs / f.unionFindNs;
  state.counters["B_per_pos"] =
      static_cast<double>(f.pluginBytes) / static_cast<double>(f.positions);
  state.counters["B_per_point"] =
      static_cast<double>(f.pluginBytes) / static_cast<double>(f.points);
  state.counters["faults"] = f.faults;
  state.counters["peak_MB"] = static_cast<double>(f.peakRss) / 1e6;
}

void activationWarm(benchmark::State& state, const CaseSource* source) {
  LoadedCase& c = load(*source);
  CaseFigures& f = figures[source->name];
  warmAllocator();
  // One run first, so that the allocator holds the pages that a run needs.
  restoreTags(&c);
  c.host->activate(*module);
  std::vector<double> times;
  double faults = 0;
  for (auto _ : state) {
    restoreTags(&c);
    const uint64_t faultsBefore = bench::minorFaults();
    const auto start = Clock::now();
    c.host->activate(*module);
    const double elapsed = seconds(Clock::now() - start);
    faults += static_cast<double>(bench::minorFaults() - faultsBefore);
    state.SetIterationTime(elapsed);
    times.push_back(elapsed);
  }
  coldAllocator();
  const auto n = static_cast<double>(state.iterations());
  f.warmNs = medianNs(times);
  f.warmFaults = faults / n;
  setRates(state, f);
  state.counters["faults"] = f.warmFaults;
}

// One benchmark of one case: runs `run` on it.
class CaseBenchmark : public benchmark::internal::Benchmark {
 public:
  using Body = void (*)(benchmark::State&, const CaseSource*);
  CaseBenchmark(const std::string& name, Body run, const CaseSource* source)
      : Benchmark(name.c_str()), run_(run), source_(source) {}
  void Run(benchmark::State& state) override { run_(state, source_); }

 private:
  Body run_;                  // the kind of benchmark
  const CaseSource* source_;  // the case; lives as long as `sources`
};

bool parseOptions(int* argc, char** argv) {
  int kept = 1;
  for (int a = 1; a < *argc; ++a) {
    const std::string arg = argv[a];
    const bool hasValue = a + 1 < *argc;
    if (arg == "--mesh" && hasValue) {
      options.meshes.push_back(argv[++a]);
    } else if (arg == "--write-meshes" && hasValue) {
      options.writeDir = argv[++a];
    } else if (arg == "--module" && hasValue) {
      options.modulePath = argv[++a];
    } else if (arg == "--iterations" && hasValue) {
      options.iterations = std::atoi(argv[++a]);
      if (options.iterations < 1) {
        std::fprintf(stderr, "autoparts-bench: --iterations needs a number of 1 or more\n");
        return false;
      }
    } else if (arg == "--write-obj") {
      options.writeObj = true;
    } else if (arg == "--smoke") {
      options.smoke = true;
    } else if (arg == "--mesh" || arg == "--write-meshes" || arg == "--module" ||
               arg == "--iterations") {
      std::fprintf(stderr, "autoparts-bench: %s needs a value\n", arg.c_str());
      return false;
    } else {
      argv[kept++] = argv[a];
    }
  }
  *argc = kept;
  return true;
}

std::string megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

void printTables() {
  std::printf(
      "\nTimes (median of each benchmark's iterations; ms). First touch: the activation's\n"
      "page faults at %.2f us each, as measured on a fresh mapping at start.\n\n",
      faultNs / 1e3);
  std::printf(
      "| case | polygons | positions | parts | read_floor | union_find | activation | x union_find "
      "| ns/position | Mpolygons/s | faults | first touch | warm |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const CaseSource& s : sources) {
    const CaseFigures& f = figures[s.name];
    if (f.activationNs == 0) continue;
    const double firstTouch = f.faults * faultNs;
    std::printf("| %s | %" PRIu64 " | %" PRIu64
                " | %u | %.2f | %.2f | %.1f | %.1f | %.1f | %.2f | %.0f | %.0f (%.0f%%) "
                "| %.1f |\n",
                s.name.c_str(), f.polygons, f.positions, f.parts, f.readNs / 1e6,
                f.unionFindNs / 1e6, f.activationNs / 1e6,
                f.unionFindNs > 0 ? f.activationNs / f.unionFindNs : 0,
                f.activationNs / static_cast<double>(f.positions),
                static_cast<double>(f.polygons) / f.activationNs * 1e3, f.faults, firstTouch / 1e6,
                firstTouch / f.activationNs * 100, f.warmNs / 1e6);
  }

  std::printf("\nActivation by pass (mean over the iterations; ms)\n\n");
  std::printf(
      "| case | point scan | listing | assignment | naming | begin | done | lister set-up and "
      "release |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const CaseSource& s : sources) {
    const CaseFigures& f = figures[s.name];
    if (f.activationNs == 0) continue;
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", s.name.c_str(),
                f.passNs[0] / 1e6, f.passNs[1] / 1e6, f.passNs[2] / 1e6, f.passNs[3] / 1e6,
                f.passNs[4] / 1e6, f.passNs[5] / 1e6, f.passNs[6] / 1e6);
  }

  std::printf("\nMemory the module allocates in one activation (MB = 10^6 bytes)\n\n");
  std::printf(
      "| case | points | calls | MB | B/position | B/point | records | frames (elem+slot) | "
      "stack | model holds | peak live MB | RSS before | peak RSS |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|\n");
  for (const CaseSource& s : sources) {
    const CaseFigures& f = figures[s.name];
    if (f.activationNs == 0) continue;
    std::printf("| %s | %" PRIu64 " | %" PRIu64 " | %s | %.2f | %.2f | %s | %" PRIu64 "+%" PRIu64
                " = %s | %s | %s | %s | %s | %s |\n",
                s.name.c_str(), f.points, f.pluginCalls, megabytes(f.pluginBytes).c_str(),
                static_cast<double>(f.pluginBytes) / static_cast<double>(f.positions),
                static_cast<double>(f.pluginBytes) / static_cast<double>(f.points),
                megabytes(f.recordBytes).c_str(), f.elemFrames, f.polyFrames,
                megabytes(f.frameBytes).c_str(), megabytes(f.stackBytes).c_str(),
                f.modelHolds ? "yes" : "NO", megabytes(f.pluginPeakLive).c_str(),
                megabytes(f.baseRss).c_str(), megabytes(f.peakRss).c_str());
  }
  using ElemFrame = _MAFrame_const<dlisterel<st_GCorePolygon*>, 4096>;
  using PolyFrame = _MAFrame_const<st_GCorePolygon*, 4096>;
  std::printf(
      "\nModel: %zu B per point record (+%zu once), frames of %zu B (4096 elements) and %zu B "
      "(4096 slots): %.3f B per listing; the stack holds 4 B per entry, in arrays of 256 * 2^k.\n",
      sizeof(PolyPointLister::PointInfo), sizeof(size_t), sizeof(ElemFrame), sizeof(PolyFrame),
      static_cast<double>(sizeof(ElemFrame) + sizeof(PolyFrame)) / 4096);

  std::printf("\nScaling: time of 4M / time of 1M (4 is linear)\n\n");
  std::printf("| shape | read_floor | union_find | activation | activation_warm |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (const CaseSource& s : sources) {
    if (!s.file.empty() || s.shape.sizeName != "1M") continue;
    const std::string big = s.shape.name + "/4M";
    if (figures.count(s.name) == 0 || figures.count(big) == 0) continue;
    const CaseFigures& a = figures[s.name];
    const CaseFigures& b = figures[big];
    if (a.activationNs == 0 || b.activationNs == 0) continue;
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f |\n", s.shape.name.c_str(), b.readNs / a.readNs,
                b.unionFindNs / a.unionFindNs, b.activationNs / a.activationNs,
                a.warmNs > 0 ? b.warmNs / a.warmNs : 0);
  }
}

void writeTimes() {
  const std::string path = options.writeDir + "/times.tsv";
  std::ofstream out(path);
  out << "case\tpolygons\tpositions\tactivation_ms\tunion_find_ms\n";
  for (const CaseSource& s : sources) {
    const CaseFigures& f = figures[s.name];
    if (f.activationNs == 0) continue;
    out << s.name << '\t' << f.polygons << '\t' << f.positions << '\t' << f.activationNs / 1e6
        << '\t' << f.unionFindNs / 1e6 << '\n';
  }
  if (!out) fail(path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (!parseOptions(&argc, argv)) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  std::string error;
  module = standin::Module::load(options.modulePath, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "autoparts-bench: %s\n", error.c_str());
    return 2;
  }
  if (!bench::AllocationCounter::watchModule(
          reinterpret_cast<const void*>(module->server().activate), &error)) {
    std::fprintf(stderr, "autoparts-bench: %s: %s\n", options.modulePath.c_str(), error.c_str());
    return 2;
  }
  coldAllocator();
  faultNs = bench::firstTouchNsPerPage();

  for (const bench::Shape& shape : bench::generatedShapes(options.smoke)) {
    sources.push_back(CaseSource{shape.name + "/" + shape.sizeName, shape, ""});
  }
  for (const std::string& file : options.meshes) {
    const size_t slash = file.find_last_of('/');
    sources.push_back(
        CaseSource{file.substr(slash == std::string::npos ? 0 : slash + 1), bench::Shape{}, file});
  }
  const int iterations = options.smoke ? 2 : options.iterations;
  for (const CaseSource& s : sources) {
    const CaseSource* source = &s;
    const std::pair<const char*, void (*)(benchmark::State&, const CaseSource*)> kinds[] = {
        {"read_floor/", readFloor},
        {"union_find/", unionFind},
        {"activation/", activation},
        {"activation_warm/", activationWarm}};
    for (const auto& kind : kinds) {
      // The library owns what it registers, until the process ends.
      // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
      benchmark::internal::RegisterBenchmarkInternal(
          new CaseBenchmark(kind.first + s.name, kind.second, source))
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  loaded = LoadedCase{};

  printTables();
  if (!options.writeDir.empty()) writeTimes();
  if (!failures.empty()) {
    std::fprintf(stderr, "\n%zu check(s) failed\n", failures.size());
    return 1;
  }
  return 0;
}
