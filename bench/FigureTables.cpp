/*
 * Turns the figures the suite gathered into four Markdown tables and a tab-separated file. Each
 * printer walks suite.sources() in order and looks the figures up by the case's name, so the rows
 * follow that order. An activation time of 0 marks a case that did not run: its row is left out,
 * which also keeps that time from becoming a divisor. Figures are held in ns and bytes and scaled
 * only as they are written.
 */
#include "bench/FigureTables.h"

#include <cinttypes>
#include <fstream>

#include "detection/PolyPointLister.h"

namespace bench {

namespace {

// One decimal place: 2500000 bytes give "2.5", and a few kilobytes show as "0.0". The largest
// uint64_t has 14 digits before the point here, so the buffer is long enough.
std::string megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

// A divisor of 0 means that benchmark did not run, as when a filter leaves out union_find. The
// cell then shows 0 instead of inf or nan.
double ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

void printTimes(const ActivationSuite& suite, FILE* out) {
  std::fprintf(out,
               "\nTimes (%s of each benchmark's iterations; ms). First touch: the activation's\n"
               "page faults at %.2f us each, as measured on a fresh mapping at start. huge: the\n"
               "activation with huge pages behind the host's records and the module's memory.\n"
               "design_floor: the module through the ideal host (x floor: activation / it).\n\n",
               suite.options().best ? "best" : "median", suite.faultNs() / 1e3);
  std::fprintf(
      out,
      "| case | polygons | positions | parts | read_floor | union_find | design_floor | activation "
      "| x floor | x union_find | ns/position | Mpolygons/s | faults | first touch | huge | x "
      "union_find "
      "huge | huge faults | warm |\n");
  std::fprintf(out,
               "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---"
               ":|---:|\n");
  for (const CaseSource& s : suite.sources()) {
    const CaseFigures& f = suite.figures(s.name);
    if (f.activationNs == 0) continue;
    // An estimate, not a measurement: 20000 faults at 250 ns each are 5000000 ns, printed as 5 ms,
    // or 10% of an activation of 50 ms.
    const double firstTouch = f.faults * suite.faultNs();
    // The arguments must keep the order of the header's columns. Polygons per ns times 1e3 is
    // millions per second: 1000000 polygons in 50000000 ns are 0.02 per ns, so 20.
    std::fprintf(out,
                 "| %s | %" PRIu64 " | %" PRIu64
                 " | %u | %.2f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.0f | %.0f "
                 "(%.0f%%) | %.1f | %.1f | %.0f | %.1f |\n",
                 s.name.c_str(), f.polygons, f.positions, f.parts, f.readNs / 1e6,
                 f.unionFindNs / 1e6, f.floorNs / 1e6, f.activationNs / 1e6,
                 ratio(f.activationNs, f.floorNs), ratio(f.activationNs, f.unionFindNs),
                 f.activationNs / static_cast<double>(f.positions),
                 static_cast<double>(f.polygons) / f.activationNs * 1e3, f.faults, firstTouch / 1e6,
                 firstTouch / f.activationNs * 100, f.hugeNs / 1e6, ratio(f.hugeNs, f.unionFindNs),
                 f.hugeFaults, f.warmNs / 1e6);
  }
}

// The columns are passNs[0] to passNs[6] in index order, so a change to that order in CaseFigures
// must be made here too. These are means, so a row need not add up to the median or best time in
// the first table.
void printPasses(const ActivationSuite& suite, FILE* out) {
  std::fprintf(out,
               "\nActivation by pass (mean over the iterations; ms; \"floor\": the same passes "
               "through the ideal host)\n\n");
  std::fprintf(out,
               "| case | point scan | listing | assignment | naming | begin | done | lister set-up "
               "and release |\n");
  std::fprintf(out, "|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const CaseSource& s : suite.sources()) {
    const CaseFigures& f = suite.figures(s.name);
    if (f.activationNs == 0) continue;
    std::fprintf(out, "| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", s.name.c_str(),
                 f.passNs[0] / 1e6, f.passNs[1] / 1e6, f.passNs[2] / 1e6, f.passNs[3] / 1e6,
                 f.passNs[4] / 1e6, f.passNs[5] / 1e6, f.passNs[6] / 1e6);
    // The same module's passes through the ideal host, when design_floor ran: what the stand-in
    // host adds to each pass is the difference.
    if (f.floorNs == 0) continue;
    std::fprintf(out, "| %s floor | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                 s.name.c_str(), f.floorPassNs[0] / 1e6, f.floorPassNs[1] / 1e6,
                 f.floorPassNs[2] / 1e6, f.floorPassNs[3] / 1e6, f.floorPassNs[4] / 1e6,
                 f.floorPassNs[5] / 1e6, f.floorPassNs[6] / 1e6);
  }
}

void printMemory(const ActivationSuite& suite, FILE* out) {
  std::fprintf(out, "\nMemory the module allocates in one activation (MB = 10^6 bytes)\n\n");
  std::fprintf(out,
               "| case | points | calls | MB | B/position | B/point | records | frames (elem+slot) "
               "| stack | model holds | peak live MB | RSS before | peak RSS |\n");
  std::fprintf(out, "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|\n");
  for (const CaseSource& s : suite.sources()) {
    const CaseFigures& f = suite.figures(s.name);
    if (f.activationNs == 0) continue;
    std::fprintf(out,
                 "| %s | %" PRIu64 " | %" PRIu64 " | %s | %.2f | %.2f | %s | %" PRIu64 "+%" PRIu64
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
  // The sizes come from the module's own types and follow a change of their layout; the counts
  // 4096 and 256 in the text do not. A listing is charged one element of the first frame type and
  // one slot of the second, so both sizes are added before the division, which spreads whatever a
  // frame holds besides its entries over all 4096.
  std::fprintf(out,
               "\nModel: %zu B per point record (+%zu once), frames of %zu B (4096 elements) and "
               "%zu B (4096 slots): %.3f B per listing; the stack holds 4 B per entry, in arrays "
               "of 256 * 2^k.\n",
               sizeof(PolyPointLister::PointInfo), sizeof(size_t), sizeof(ElemFrame),
               sizeof(PolyFrame),
               static_cast<double>(sizeof(ElemFrame) + sizeof(PolyFrame)) / 4096);
}

void printScaling(const ActivationSuite& suite, FILE* out) {
  std::fprintf(out, "\nScaling: time of 4M / time of 1M (4 is linear)\n\n");
  std::fprintf(out,
               "| shape | read_floor | union_find | activation | activation_huge | activation_warm "
               "| activation / union_find |\n");
  std::fprintf(out, "|---|---:|---:|---:|---:|---:|---:|\n");
  for (const CaseSource& s : suite.sources()) {
    // Each pair is reached from its 1M case, which gives one row per generated shape. Files have
    // no larger sibling to compare with.
    if (!s.file.empty() || s.shape.sizeName != "1M") continue;
    const CaseFigures& a = suite.figures(s.name);
    // The partner is found by name alone, so this depends on cases being named as the shape, a
    // slash and the size.
    const CaseFigures& b = suite.figures(s.shape.name + "/4M");
    if (a.activationNs == 0 || b.activationNs == 0) continue;
    const double unionFind = ratio(b.unionFindNs, a.unionFindNs);
    // With 10 ms at 1M and 50 ms at 4M this is 5. If union_find grew by 4, the last column shows 5
    // / 4 = 1.25: the activation grows faster than its floor does.
    const double activation = ratio(b.activationNs, a.activationNs);
    std::fprintf(out, "| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", s.shape.name.c_str(),
                 ratio(b.readNs, a.readNs), unionFind, activation, ratio(b.hugeNs, a.hugeNs),
                 ratio(b.warmNs, a.warmNs), ratio(activation, unionFind));
  }
}

}  // namespace

void printTables(const ActivationSuite& suite, FILE* out) {
  printTimes(suite, out);
  printPasses(suite, out);
  printMemory(suite, out);
  printScaling(suite, out);
}

// A failed open leaves the stream in an error state in which later writes do nothing, so the
// single test at the end covers opening and writing. A case without a union_find time still gets
// its row, with 0 in the last column.
bool writeTimes(const ActivationSuite& suite, const std::string& dir, std::string* error) {
  const std::string path = dir + "/times.tsv";
  std::ofstream out(path);
  out << "case\tpolygons\tpositions\tactivation_ms\tunion_find_ms\n";
  for (const CaseSource& s : suite.sources()) {
    const CaseFigures& f = suite.figures(s.name);
    if (f.activationNs == 0) continue;
    out << s.name << '\t' << f.polygons << '\t' << f.positions << '\t' << f.activationNs / 1e6
        << '\t' << f.unionFindNs / 1e6 << '\n';
  }
  // Pushes the buffered text out now, so that a full disk shows in the test below and not in the
  // destructor, where the error would be lost.
  out.flush();
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace bench
