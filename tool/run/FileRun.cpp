#include "tool/run/FileRun.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "standin/PointWeld.h"
#include "threads/Cores.h"
#include "tool/cli/Selection.h"
#include "tool/cli/WeldDistance.h"
#include "tool/files/AtomicOutput.h"
#include "tool/files/FileStreambuf.h"
#include "tool/files/Paths.h"
#include "tool/files/PendingFiles.h"
#include "tool/formats/FormatRegistry.h"
#include "tool/preview/PreviewWriter.h"
#include "tool/process/StandardStreams.h"
#include "tool/results/LayerTable.h"
#include "tool/results/Report.h"
#include "tool/results/Summary.h"
#include "tool/results/WeldJoin.h"
#include "tool/run/Messages.h"
#include "tool/run/PartSplit.h"
#include "tool/terminal/Progress.h"
#include "tool/terminal/ProgressStreambuf.h"
#include "tool/terminal/TerminalText.h"

namespace tool {

namespace {

static_assert(maxJobs <= PendingFiles::capacity,
              "every file run at once can have its temporary file watched");

// The points' positions are read for the welding check of every file of at
// most this many bytes, whatever else the run needs: reading them then costs
// little (see docs/tool.md).
constexpr uint64_t weldingCheckFileBytes = uint64_t{16} << 20;
// A mesh looks unwelded when its polygon corners are at most the points
// and one in this many more (each point used about once).
constexpr uint32_t unweldedUsesOver = 8;

// The mesh's layers, each once, in order.
std::vector<int32_t> layersOf(const standin::Mesh& mesh) {
  std::vector<int32_t> layers;
  int32_t last = 0;  // layers come in runs; note each run once
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) {
    if (mesh.pointLayer(point) != last) layers.push_back(last = mesh.pointLayer(point));
  }
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.polygonLayer(polygon) != last) layers.push_back(last = mesh.polygonLayer(polygon));
  }
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  return layers;
}

// The foreground layers: only the mesh's own, matched against the wanted
// ranges in one sorted walk, so that neither a list such as 1-2000000000
// nor a mesh of many layers costs more than sorting them.
void chooseLayers(const RangeList& wanted, const standin::Mesh& mesh, standin::Host& host) {
  if (wanted.empty()) return;
  std::vector<std::pair<uint64_t, uint64_t>> ranges = wanted.ranges();
  std::sort(ranges.begin(), ranges.end());
  std::vector<int32_t> layers;
  size_t range = 0;
  uint64_t reach = 0;  // the highest number of the ranges that start at or below the layer
  for (const int32_t layer : layersOf(mesh)) {
    if (layer < 1) continue;
    const auto number = static_cast<uint64_t>(layer);
    for (; range < ranges.size() && ranges[range].first <= number; ++range) {
      reach = std::max(reach, ranges[range].second);
    }
    if (number <= reach) layers.push_back(layer);
  }
  host.setForegroundLayers(layers);
}

// Whether the host's scans visit some polygon: one on the foreground layers.
bool anyPolygonCovered(const standin::Mesh& mesh, const standin::Host& host) {
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (host.polygonCovered(polygon)) return true;
  }
  return false;
}

// --rename-all: the names of the polygons the run will name go first, so
// that the plug-in names them as it names polygons without one.
void clearNames(standin::Mesh& mesh, const standin::Host& host) {
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.selected(polygon) && host.polygonCovered(polygon)) {
      mesh.setTagId(polygon, standin::TagTable::none);
    }
  }
}

// What the host's error codes mean, for messages.
const char* editErrorName(EDError error) {
  switch (error) {
    case EDERR_NOMEMORY:
      return "no memory";
    case EDERR_BADLAYER:
      return "bad layer";
    case EDERR_BADSURFACE:
      return "bad surface";
    case EDERR_USERABORT:
      return "user abort";
    case EDERR_BADARGS:
      return "bad arguments";
    case EDERR_BADVMAP:
      return "bad vertex map";
    default:
      return "unknown error";
  }
}

// Whether the reader gave three coordinates per point; `*error` set if not.
bool countedRight(const MeshDocument& document, const std::vector<double>& xyz,
                  std::string* error) {
  if (xyz.size() == size_t{3} * document.mesh().pointCount()) return true;
  *error = "the " + std::string(document.formatName()) + " reader gave " +
           std::to_string(xyz.size()) + " coordinates for " +
           std::to_string(document.mesh().pointCount()) + " points";
  return false;
}

// Three coordinates per point from the document, as many as its points,
// those the document kept while reading handed over; false with `*error`
// set when they cannot be read.
bool takePositions(MeshDocument& document, std::vector<double>* xyz, std::string* error) {
  Outcome<std::vector<double>> taken = document.takePointPositions();
  if (!taken) {
    *error = taken.failure().message;
    return false;
  }
  *xyz = std::move(*taken);
  return countedRight(document, *xyz, error);
}

// What the memory figures are: each file's own when one runs at a time;
// under -j the files run at once share the process, whose peak it is.
const char* peakMemoryOf(const Options& options) {
  return options.jobs > 1 && options.inputs.size() > 1
             ? "the process's peak memory (files run at once share it)"
             : "peak memory";
}

// The diagonal of the box around the points of finite coordinates (three
// per point); 0 when there is none.
double boxDiagonal(const std::vector<double>& positions) {
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (size_t at = 0; at + 3 <= positions.size(); at += 3) {
    const double* p = &positions[at];
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], p[axis]);
      high[axis] = std::max(high[axis], p[axis]);
    }
  }
  if (low[0] > high[0]) return 0;
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

}  // namespace

FileRun::FileRun(const Options& options, const OutputPlan& plan, const standin::Module& module,
                 size_t index, std::ostream& messages, std::ostream& data,
                 threads::ThreadPool& pool)
    : options_(options),
      input_(options.inputs.at(index)),
      output_(plan.output(index).path),
      target_(plan.output(index)),
      picture_(plan.preview(index)),
      splitFolder_(plan.split(index)),
      guarded_(plan.guarded()),
      module_(module),
      messages_(messages),
      data_(data),
      pool_(pool) {}

unsigned FileRun::threadsOf(const Options& options) {
  const unsigned cores = threads::defaultThreads();
  if (options.threads > 0) return std::min(options.threads, cores);
  return std::max(1u, cores / std::max(1u, options.jobs));
}

unsigned FileRun::poolWorkersOf(const Options& options) {
  const size_t atOnce = std::max<size_t>(1, std::min<size_t>(options.jobs, options.inputs.size()));
  const unsigned perFile = threadsOf(options);
  return static_cast<unsigned>(atOnce - 1 + (perFile > 1 ? atOnce * perFile : 0));
}

void FileRun::warnOfLoweredThreads(const Options& options) {
  const unsigned threads = threadsOf(options);
  if (options.threads <= threads) return;
  std::cerr << "autoparts: warning: --threads " << options.threads << ": more than the " << threads
            << " cores this process may use; each file runs on " << threads << " threads\n";
}

// The steps, with memory that runs out told as this file's failure (the
// others still run) instead of ending the tool; what it had read is let go
// first, so that the message can be printed.
int FileRun::run() {
  try {
    status_ = runSteps();
  } catch (const std::bad_alloc&) {
    result_.reset();
    document_.reset();
    status_ = outOfMemory();
  }
  return status_;
}

// A file that failed is in the report with its status and message.
std::string FileRun::takeReportEntry() {
  if (status_ == exitSuccess) return std::move(reportEntry_);
  if (options_.report.empty()) return {};
  return Report(options_.reportFormat).entry(ReportFailure{input_, status_, failure_});
}

int FileRun::runSteps() {
  Progress progress(options_.jobs == 1 && StandardStreams::errorIsTerminal());
  // A target the plan found unwritable ends the run before any work.
  if (target_.status != exitSuccess) return fail(target_.status, target_.error);
  int status = readMesh(progress);
  if (status != exitSuccess) return status;
  keepTagsBefore();
  status = weldPoints();
  if (status == exitSuccess) status = holdPositions();
  if (status != exitSuccess) return status;
  const StepTimer timer;
  auto host = std::make_unique<standin::Host>(document_->mesh(), options_.hugePages, &pool_);
  if (positions_) host->setPointPositions(&*positions_);
  records_ = timer.finish();
  status = activate(*host, progress);
  // The parts are the merged mesh's, every figure of them the file's own
  // points'. The positions are read before the input may be replaced; the
  // host's records are let go once the result holds what the run found.
  unweldPoints();
  const StepTimer checkTimer;
  if (status == exitSuccess) status = collectResult(*host);
  host.reset();
  if (status == exitSuccess) checkParts();
  check_ = checkTimer.finish();
  if (status == exitSuccess) status = drawPreview();
  if (status == exitSuccess) status = splitParts(progress);
  // Writing needs no position.
  if (result_ != nullptr) result_->releasePositions();
  if (status == exitSuccess) status = writeOutput(progress);
  if (status == exitSuccess) summarise();
  return status;
}

// The message is kept for the report.
int FileRun::fail(int status, const std::string& message) const {
  failure_ = message;
  return tool::fail(messages_, status, message);
}

// The mesh, and the polygons the user selected.
int FileRun::readMesh(Progress& progress) {
  const StepTimer timer;
  std::string error;
  progress.start("reading " + forStandardError(shownInput(input_)));
  inputBytes_ = Paths::sizeOf(input_);
  Outcome<std::unique_ptr<MeshDocument>> read =
      readDocument(input_, progress.callback(), threadsOf(options_), positionsWanted(), &pool_);
  progress.finish();
  if (!read) return fail(read.failure().status, read.failure().message);
  document_ = std::move(*read);
  read_ = timer.finish();
  const int status = checkOutputFormat();
  if (status != exitSuccess) return status;
  standin::Mesh& mesh = document_->mesh();
  if (!Selection::apply(mesh, options_.selectFaces, options_.selectGroups, &error)) {
    return fail(exitBadInput, error);
  }
  for (const std::string& group : options_.selectGroups) {
    if (group != "default" && mesh.tags().find(group) == standin::TagTable::none) {
      messages_ << forStandardError("autoparts: warning: --select-group " + group +
                                    ": no face has that part name\n");
    }
  }
  return exitSuccess;
}

// The output keeps the input's format: a name that gives another one is
// refused. A format the tool does not write is written as OBJ, to a name
// that says so (or to standard output), and never in place of its input,
// even one named .obj: the file would lose its own format.
int FileRun::checkOutputFormat() const {
  const DocumentFormat* named = output_.empty() ? nullptr : formatNamedBy(output_);
  if (named != nullptr && !namesOneFormat(*named)) named = nullptr;
  const char* format = document_->formatName();
  const char* written = document_->writtenFormatName();
  if (std::strcmp(format, written) != 0) {
    if (output_.empty() || output_ == "-" ||
        (!options_.inPlace && named != nullptr && std::strcmp(named->name, written) == 0)) {
      return exitSuccess;
    }
    return fail(exitBadInput, output_ + ": " + input_ + " is " + format +
                                  ", which the tool does not write; its parts are written as " +
                                  written + ": give an output name ending in .obj" +
                                  (options_.inPlace ? " with -o instead of --in-place" : ""));
  }
  if (named == nullptr || std::strcmp(named->name, format) == 0) return exitSuccess;
  return fail(exitBadInput, output_ + ": the name says " + named->name + " (" + named->extension +
                                "), but " + input_ + " is " + format +
                                " and the tool does not convert formats; give the output "
                                "the input's extension");
}

// The tags before the run, for the summary.
void FileRun::keepTagsBefore() {
  const standin::Mesh& mesh = document_->mesh();
  before_.ids.resize(mesh.polygonCount());
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    before_.ids[polygon] = mesh.tagId(polygon);
  }
  before_.table = mesh.tags();
}

// --weld: for the run, each polygon uses the points its own are merged
// into, so that the host presents one point where the merge would leave
// one; the file's own corners wait in ownCorners_. The positions read for
// it serve the result too.
int FileRun::weldPoints() {
  if (options_.weld < 0) return exitSuccess;
  const StepTimer timer;
  std::string error;
  positions_.emplace();
  if (!takePositions(*document_, &*positions_, &error)) return fail(exitFailure, error);
  standin::Mesh& mesh = document_->mesh();
  const double diagonal = options_.weldRelative ? boxDiagonal(*positions_) : 0;
  const double distance = options_.weldRelative ? options_.weld / 100 * diagonal : options_.weld;
  // The distance as given, and what a share of the model's size came to.
  std::string shown = WeldDistance::plainDigits(options_.weld) + (options_.weldRelative ? "%" : "");
  // A box too large for a double gives no share of it to weld by.
  if (!std::isfinite(distance)) {
    return fail(exitBadInput, shownInput(input_) + ": --weld " + shown +
                                  ": the diagonal of the box around the mesh's points, or that "
                                  "share of it, is beyond the largest number a double holds; "
                                  "give --weld a distance instead");
  }
  weldDistance_ = distance;
  const standin::PointWeld weld(*positions_, mesh.pointLayers(), distance);
  const WeldJoin join(mesh, weld.map(), *positions_);
  ownCorners_ = weld.weldedCorners(mesh);
  mesh.swapPolygonPoints(&ownCorners_);
  std::ostringstream line;
  line << "autoparts: --weld " << shown;
  if (options_.weldRelative) {
    line << " (" << WeldDistance::plainDigits(distance, 6) << ", of a bounding box diagonal of "
         << WeldDistance::plainDigits(diagonal, 6) << ")";
  }
  if (weld.weldedPoints() == 0) {
    line << ": nothing merged: no two points of one layer lie "
         << (distance == 0 ? "at one position"
                           : "within " + WeldDistance::plainDigits(distance, 6) + " of each other")
         << ", so the parts are the file's own\n";
  } else {
    line << ": " << weld.weldedPoints() << " points merged into " << weld.groups()
         << " for the run (the file keeps every point)\n";
  }
  join.print(line, shown);
  weldLine_ = line.str();
  weld_ = timer.finish();
  return exitSuccess;
}

// The file's own polygon corners back in the mesh once the run is done,
// for the result's figures (points, boxes, areas, centroids) and the
// preview; the host's part numbers stay those of the merged points.
void FileRun::unweldPoints() {
  if (options_.weld < 0) return;
  document_->mesh().swapPolygonPoints(&ownCorners_);
  ownCorners_ = std::vector<uint32_t>();
}

// The positions the read kept, taken from the document for the run (the
// host's point records show them) and its result; none for a call that
// needs none.
int FileRun::holdPositions() {
  if (positions_ || !positionsWanted()) return exitSuccess;
  std::string error;
  positions_.emplace();
  if (!takePositions(*document_, &*positions_, &error)) return fail(exitFailure, error);
  return exitSuccess;
}

// One activation, as the host runs it, with the scans' progress shown. An
// input that --in-place would replace with itself is not written.
int FileRun::activate(standin::Host& host, Progress& progress) {
  const StepTimer timer;
  standin::Mesh& mesh = document_->mesh();
  chooseLayers(options_.layers, mesh, host);
  if (!options_.layers.empty() && !anyPolygonCovered(mesh, host)) return noPolygonOnLayers();
  std::string error;
  const bool narrowed = !options_.selectFaces.empty() || !options_.selectGroups.empty();
  if (narrowed && !Selection::covered(mesh, host, &error)) return fail(exitBadInput, error);
  if (options_.renameAll) clearNames(mesh, host);
  progress.start("running the plug-in");
  host.setScanProgress([&progress](size_t scan, bool points, uint64_t done, uint64_t total) {
    progress.relabel("running the plug-in: pass " + std::to_string(scan + 1) +
                     (points ? " (points)" : " (polygons)"));
    progress.update(done, total);
  });
  report_ = host.activate(module_);
  host.setScanProgress({});
  progress.finish();
  if (report_.outOfMemory) return outOfMemory();
  if (!report_.committed) return discardedEdit();
  changed_ = tagsChanged();
  if (options_.inPlace && !changed_) output_.clear();
  activation_ = timer.finish();
  return exitSuccess;
}

// A --layers list that holds no polygon would run on nothing: refused,
// with the layers the polygons are on.
int FileRun::noPolygonOnLayers() const {
  std::string list;
  for (const auto& [first, last] : options_.layers.ranges()) {
    list += (list.empty() ? "" : ",") + std::to_string(first) +
            (last > first ? "-" + std::to_string(last) : "");
  }
  const LayerTable layers(document_->mesh(), document_->layerNames());
  return fail(exitBadInput, shownInput(input_) + ": --layers " + list +
                                ": no polygon is on these layers; " + layers.polygonLayersText());
}

// Whether some polygon's part name differs from the one it had before the
// run. Texts are compared once per tag: each tag before the run is matched
// to the id its text has after it (none when no polygon can carry it now).
bool FileRun::tagsChanged() const {
  const standin::Mesh& mesh = document_->mesh();
  std::vector<int32_t> now(static_cast<size_t>(before_.table.size()), standin::TagTable::none);
  for (int32_t id = 0; id < before_.table.size(); ++id) {
    now[static_cast<size_t>(id)] = mesh.tags().find(before_.table.text(id));
  }
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const int32_t before = before_.ids[polygon];
    const int32_t after = mesh.tagId(polygon);
    if (before == standin::TagTable::none) {
      if (after != standin::TagTable::none) return true;
    } else if (after == standin::TagTable::none || after != now[static_cast<size_t>(before)]) {
      return true;
    }
  }
  return false;
}

// The file's failure for want of memory, the tool's or the stand-in host's.
int FileRun::outOfMemory() const {
  return fail(exitFailure, shownInput(input_) +
                               ": out of memory: the file needs more than the system "
                               "gives; its result was not written");
}

// The plug-in ended its edit with an error, so the host kept nothing of it:
// memory that ran out in the plug-in is told as the file's out of memory.
int FileRun::discardedEdit() const {
  const EDError error = report_.doneError;
  if (error == EDERR_NOMEMORY) {
    return fail(exitFailure, shownInput(input_) +
                                 ": out of memory in the plug-in: the file needs more than "
                                 "the system gives; nothing was changed or written");
  }
  // An edit never begun or never ended is kept by no host, whatever its code.
  if (report_.beginSelm < 0) {
    return fail(exitFailure,
                shownInput(input_) + ": the plug-in began no edit (its activation returned " +
                    std::to_string(report_.returned) + "); nothing was changed or written");
  }
  if (report_.doneCalls == 0) {
    return fail(exitFailure, shownInput(input_) +
                                 ": the plug-in returned with its edit still open (no done call "
                                 "the host took), so the host kept none of it; nothing was "
                                 "changed or written");
  }
  return fail(exitFailure, shownInput(input_) + ": the plug-in discarded its edit (error " +
                               std::to_string(error) + ", " + editErrorName(error) +
                               "); nothing was changed or written");
}

// Whether the run needs the points' positions, so that reading keeps
// them: --weld, the report and the preview need them, and the welding
// check has them wherever the file is small. Elsewhere they are read,
// once, only for a mesh that looks unwelded (looksUnwelded).
bool FileRun::positionsWanted() const {
  return options_.weld >= 0 || !options_.report.empty() || !options_.preview.empty() ||
         inputBytes_ <= weldingCheckFileBytes;
}

// Whether the mesh looks saved without welding its points, so that the
// welding check is worth reading the positions for: its polygons use each
// point about once (a welded mesh's use most of them three times or more).
bool FileRun::looksUnwelded() const {
  const standin::Mesh& mesh = document_->mesh();
  return mesh.pointCount() > 1 &&
         mesh.positionCount() <= mesh.pointCount() + mesh.pointCount() / unweldedUsesOver;
}

// What the run found, made once from the host's buffers and the mesh; the
// positions read at most once, and only when something needs them; boxes,
// areas and centroids measured only for the report.
int FileRun::collectResult(const standin::Host& host) {
  std::string error;
  std::optional<std::vector<double>> positions = std::move(positions_);
  positions_.reset();
  if (!positions && looksUnwelded()) {
    positions.emplace();
    if (!takePositions(*document_, &*positions, &error)) return fail(exitFailure, error);
  }
  result_ = RunResultFactory::create(document_->mesh(), host, report_, std::move(before_),
                                     std::move(positions), !options_.report.empty(), &error);
  if (result_ == nullptr) return fail(exitFailure, shownInput(input_) + ": " + error);
  return exitSuccess;
}

// This file's entry of --report.
std::string FileRun::reportEntry(const WeldingHint& hint) const {
  const RunResult& result = *result_;
  ReportEntry entry;
  entry.input = input_;
  entry.format = document_->formatName();
  if (!output_.empty()) entry.output = output_;
  entry.points = result.pointCount();
  entry.polygons = result.polygonCount();
  entry.selected = result.selectedPolygons();
  entry.coincidentPoints = hint.coincidentPoints();
  entry.partsIfWelded = hint.partsIfWelded();
  return Report(options_.reportFormat).entry(entry, result);
}

// Parts that merging coincident points would join, wherever the positions
// were read, and the report's entry (which always has them). After --weld
// the run's points are already merged by that distance, so the answer is
// known without merging again.
void FileRun::checkParts() {
  const RunResult& result = *result_;
  if (!result.hasPositions()) return;
  weldingChecked_ = true;
  const WeldingHint hint =
      options_.weld >= 0
          ? WeldingHint::afterMerge(result.pointParts(), weldDistance_)
          : WeldingHint(result.pointParts(), result.positions(), result.mesh().pointLayers(),
                        document_->weldingCheckDistance());
  std::ostringstream warning;
  hint.print(warning);
  weldingWarning_ = warning.str();
  if (!options_.report.empty()) reportEntry_ = reportEntry(hint);
}

// The picture, only when asked for: nothing of it runs otherwise.
int FileRun::drawPreview() {
  const StepTimer timer;
  std::string error;
  if (!picture_.path.empty() && !writePicture(&error)) return fail(exitFailure, error);
  preview_ = timer.finish();
  return exitSuccess;
}

std::vector<FileIdentity> FileRun::keptOff(const std::vector<FileIdentity>& planned) const {
  std::vector<FileIdentity> files = planned;
  if (document_ != nullptr && document_->inputIdentity()) {
    files.push_back(*document_->inputIdentity());
  }
  return files;
}

// The picture in its file, through the folder the plan holds open for it.
bool FileRun::writePicture(std::string* error) const {
  if (picture_.folder == nullptr) {
    return preview::PreviewWriter::write(*result_, *document_, options_.previewOptions,
                                         picture_.file, error);
  }
  AtomicOutput out;
  const std::string name = picture_.file.substr(Paths::nameStart(picture_.file));
  if (!out.open(picture_.folder, name, picture_.file, error)) return false;
  out.keepOff(keptOff(picture_.keepOff));
  return preview::PreviewWriter::write(*result_, *document_, options_.previewOptions, picture_.file,
                                       error, &out);
}

// Each part as a file of its own, only when asked for; before the result,
// which may replace the input the parts are read from.
int FileRun::splitParts(Progress& progress) {
  if (splitFolder_.path.empty()) return exitSuccess;
  std::string error;
  PartSplit split(*result_, *document_, input_, splitFolder_, guarded_);
  const int status =
      split.write(result_->hasPositions() ? &result_->positions() : nullptr, progress, &error);
  if (status != exitSuccess) return fail(status, error);
  partsWritten_ = split.written().size();
  return exitSuccess;
}

// Writes the document to `out`, its bytes counted for the progress display.
bool FileRun::writeCounted(std::ostream& out, Progress& progress, std::string* error) const {
  ProgressStreambuf counter(out.rdbuf(), &progress, inputBytes_);
  std::ostream counted(&counter);
  const Outcome<void> written = document_->write(counted);
  if (!written) *error = written.failure().message;
  return written.ok() && counted.flush();
}

// The result on standard output, for a pipe.
bool FileRun::writeStandardOutput(Progress& progress, std::string* error) const {
  StandardStreams::makeBinary();
  FileStreambuf buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  const bool written = writeCounted(out, progress, error) && out.flush();
  if (buffer.failure() != 0) {
    *error = std::string("standard output: cannot write: ") + std::strerror(buffer.failure());
  }
  return written && buffer.failure() == 0;
}

// The result in a file, whole or not at all.
bool FileRun::writeFile(Progress& progress, std::string* error) const {
  AtomicOutput file;
  // In the folder the plan opened, wherever its name leads by now.
  const size_t nameStart = Paths::nameStart(target_.file);
  const bool opened =
      target_.folder != nullptr
          ? file.open(target_.folder, target_.file.substr(nameStart), output_, error)
          : file.open(target_.file, output_, error);
  if (!opened) return false;
  // Replacing the input: only the file that was read, never one another run wrote meanwhile.
  if (options_.inPlace) file.replaceOnly(document_->inputStatus());
  // Never an input in the folder's place.
  file.keepOff(keptOff(target_.keepOff));
  const bool written = writeCounted(file.stream(), progress, error);
  // The input closed before it may be replaced (Windows refuses an open file).
  document_->releaseInput();
  if (written && file.commit(error)) return true;
  // A failed write is told by the system's reason, whatever the writer saw.
  if (!file.writeError().empty()) *error = file.writeError();
  return false;
}

int FileRun::writeOutput(Progress& progress) {
  const StepTimer timer;
  if (!output_.empty()) {
    std::string error;
    progress.start("writing " + forStandardError(shownPath(output_)));
    const bool written = isStandardStream(output_) ? writeStandardOutput(progress, &error)
                                                   : writeFile(progress, &error);
    progress.finish();
    if (!written) return fail(exitFailure, error);
  }
  write_ = timer.finish();
  return exitSuccess;
}

// How long each step took and the peak memory after it, in the order the
// steps ran (the weld and the preview only when they did), on one line
// whose steps read "NAME SECONDS s" before the ';' for scripts.
std::string FileRun::timingsLine() const {
  struct Step {
    const char* name;   // as the time is given
    const char* after;  // as the memory after it is given
    const StepFigures& figures;
    bool ran;
  };
  const bool welded = options_.weld >= 0;
  const bool drawn = !options_.preview.empty();
  const char* result = weldingChecked_ ? "result and welding check" : "result";
  const Step steps[] = {
      {"read", "reading", read_, true},           {"weld", "the weld", weld_, welded},
      {"records", "the records", records_, true}, {"run", "the run", activation_, true},
      {result, "the result", check_, true},       {"preview", "the preview", preview_, drawn},
      {"write", "writing", write_, true},
  };
  std::string times;
  std::string memory;
  char figure[96];
  for (const Step& step : steps) {
    if (!step.ran) continue;
    std::snprintf(figure, sizeof figure, "%s %.3f s", step.name, step.figures.seconds);
    times += (times.empty() ? "" : ", ") + std::string(figure);
    std::snprintf(figure, sizeof figure, "%.0f MB after %s", step.figures.peakMegabytes,
                  step.after);
    memory += (memory.empty() ? "" : ", ") + std::string(figure);
  }
  return "autoparts: " + times + "; " + peakMemoryOf(options_) + " " + memory + "\n";
}

// A dry run says when writing its result would fail, as -o would find.
void FileRun::warnIfUnwritable() const {
  const Outcome<void> writable = document_->writable();
  if (writable) return;
  messages_ << forStandardError("autoparts: warning: " + writable.failure().message +
                                "; writing the result would fail\n");
}

// What the run did, what was written, and on request how long it took.
void FileRun::summarise() const {
  const MeshDocument& document = *document_;
  std::ostream& out = messages_;
  const Summary summary(*result_);
  summary.print(out, shownInput(input_), document.formatName(), StandardStreams::errorIsTerminal());
  LayerTable(document.mesh(), document.layerNames()).print(out, StandardStreams::errorIsTerminal());
  const std::string note = document.readingNote();
  if (!note.empty()) out << forStandardError("autoparts: " + note + "\n");
  out << weldLine_ << weldingWarning_;
  if (options_.parts) {
    // With several inputs each table stands under its file's name.
    const bool terminal = StandardStreams::outputIsTerminal();
    if (options_.inputs.size() > 1) {
      const std::string name = shownInput(input_);
      data_ << (terminal ? TerminalText::escaped(name) : name) << ":\n";
    }
    summary.printParts(data_, terminal);
  }
  if (options_.inPlace && !changed_) {
    out << forStandardError("autoparts: " + input_ +
                            ": nothing to change; the file is left untouched\n");
  } else if (output_.empty() && splitFolder_.path.empty()) {
    warnIfUnwritable();
    out << "autoparts: nothing written (give -o FILE, --out-dir DIR or --in-place)\n";
  } else if (!output_.empty() && target_.folder != nullptr && target_.folder->moved()) {
    // Where the result went: the folder held, wherever it is now.
    out << forStandardError("autoparts: written to " +
                            target_.file.substr(Paths::nameStart(target_.file)) +
                            " in the folder that was " + target_.folder->path() +
                            " when the run began (it was moved or replaced during the run)\n");
  } else if (!output_.empty()) {
    out << forStandardError("autoparts: written to " + shownPath(output_) + "\n");
  }
  if (!splitFolder_.path.empty()) {
    out << forStandardError("autoparts: " + std::to_string(partsWritten_) +
                            (partsWritten_ == 1 ? " part" : " parts") + " written to " +
                            splitFolder_.path + "/, a file each\n");
  }
  if (!options_.preview.empty()) {
    out << forStandardError("autoparts: preview drawn to " + picture_.path + "\n");
  }
  if (options_.timings) out << timingsLine();
}

}  // namespace tool
