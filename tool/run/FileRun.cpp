#include "tool/run/FileRun.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>
#include <utility>

#include "standin/PointWeld.h"
#include "threads/Cores.h"
#include "tool/cli/Selection.h"
#include "tool/cli/WeldDistance.h"
#include "tool/files/AtomicOutput.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStreambuf.h"
#include "tool/files/Paths.h"
#include "tool/files/PendingFiles.h"
#include "tool/files/SystemDisk.h"
#include "tool/formats/FormatRegistry.h"
#include "tool/preview/PreviewWriter.h"
#include "tool/process/StandardStreams.h"
#include "tool/results/LayerTable.h"
#include "tool/results/Report.h"
#include "tool/results/Summary.h"
#include "tool/results/WeldJoin.h"
#include "tool/results/WeldingHint.h"
#include "tool/run/EditFailure.h"
#include "tool/run/LayerChoice.h"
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

// --rename-all: the names of the polygons the run will name go first, so
// that the plug-in names them as it names polygons without one.
void clearNames(standin::Mesh& mesh, const standin::Host& host) {
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.selected(polygon) && host.polygonCovered(polygon)) {
      mesh.setTagId(polygon, standin::TagTable::none);
    }
  }
}

// Three coordinates per point from the document, as many as its points,
// those the document kept while reading handed over.
Outcome<std::vector<double>> takePositions(MeshDocument& document) {
  Outcome<std::vector<double>> xyz = document.takePointPositions();
  if (!xyz || xyz->size() == size_t{3} * document.mesh().pointCount()) return xyz;
  return Failure::ofRun("the " + std::string(document.formatName()) + " reader gave " +
                        std::to_string(xyz->size()) + " coordinates for " +
                        std::to_string(document.mesh().pointCount()) + " points");
}

// Whether the mesh looks saved without welding its points, so that the
// welding check is worth reading the positions for: its polygons use each
// point about once (a welded mesh's use most of them three times or more).
bool looksUnwelded(const standin::Mesh& mesh) {
  return mesh.pointCount() > 1 &&
         mesh.positionCount() <= mesh.pointCount() + mesh.pointCount() / unweldedUsesOver;
}

// The mesh's tags before the run, for the result: no list for a mesh
// without a tag, which the activation then need not share memory with.
RunResultFactory::TagsBefore tagsBefore(const standin::Mesh& mesh) {
  RunResultFactory::TagsBefore before;
  before.table = mesh.tags();
  if (!mesh.tagged()) return before;
  before.ids.resize(mesh.polygonCount());
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    before.ids[polygon] = mesh.tagId(polygon);
  }
  return before;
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

// The merged corners in a mesh for as long as the guard lives, the file's
// own back in it afterwards, whatever the steps between gave, and the
// merged ones' memory let go.
class MergedCorners {
 public:
  // `corners` null: the mesh keeps its own.
  MergedCorners(standin::Mesh& mesh, std::vector<uint32_t>* corners)
      : mesh_(mesh), corners_(corners) {
    if (corners_ != nullptr) mesh_.swapPolygonPoints(corners_);
  }
  ~MergedCorners() {
    if (corners_ == nullptr) return;
    mesh_.swapPolygonPoints(corners_);
    // The merged corners let go: nothing after the activation reads them.
    *corners_ = std::vector<uint32_t>();
  }
  MergedCorners(const MergedCorners&) = delete;
  MergedCorners& operator=(const MergedCorners&) = delete;

 private:
  standin::Mesh& mesh_;
  std::vector<uint32_t>* corners_;  // the corners swapped out of the mesh; null: none
};

}  // namespace

FileRun::FileRun(const Options& options, const OutputPlan& plan, const standin::Module& module,
                 size_t index, std::ostream& messages, std::ostream& data,
                 threads::ThreadPool& pool, Disk* disk)
    : options_(options),
      input_(options.inputs.at(index)),
      target_(plan.output(index)),
      picture_(plan.preview(index)),
      splitFolder_(plan.split(index)),
      guarded_(plan.guarded()),
      module_(module),
      messages_(messages),
      data_(data),
      pool_(pool),
      disk_(disk) {}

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

std::string FileRun::loweredThreadsWarning(const Options& options) {
  const unsigned threads = threadsOf(options);
  if (options.threads <= threads) return {};
  return "autoparts: warning: --threads " + std::to_string(options.threads) + ": more than the " +
         std::to_string(threads) + " cores this process may use; each file runs on " +
         std::to_string(threads) + " threads\n";
}

// The stages, with memory that runs out told as this file's failure (the
// others still run) instead of ending the tool; what it had read is let go
// with the stages' values, so that the message can be printed.
Outcome<std::string> FileRun::run() {
  try {
    return runStages();
  } catch (const std::bad_alloc&) {
    return EditFailure::outOfMemory(shownInput(input_));
  }
}

std::string FileRun::failedEntry(const Options& options, size_t index, const Failure& failure) {
  if (options.report.empty()) return {};
  return Report(options.reportFormat)
      .entry(ReportFailure{options.inputs.at(index), failure.status, failure.message});
}

Outcome<std::string> FileRun::runStages() {
  Progress progress(options_.jobs == 1 && StandardStreams::errorIsTerminal());
  Timings timings;
  // A target the plan found unwritable ends the run before any work.
  if (target_.failure) return *target_.failure;
  const uint64_t inputBytes = Paths::sizeOf(input_);
  Outcome<std::unique_ptr<MeshDocument>> read = readMesh(inputBytes, progress, timings);
  if (!read) return std::move(read).failure();
  MeshDocument& document = **read;
  // The positions the call needs, taken once from what reading kept; the weld merges by them.
  const StepTimer weldTimer;
  Positions positions;
  if (positionsWanted(inputBytes)) {
    Outcome<std::vector<double>> taken = takePositions(document);
    if (!taken) return std::move(taken).failure();
    positions = std::move(*taken);
  }
  Outcome<std::optional<Weld>> weld = weldPoints(document, positions);
  if (!weld) return std::move(weld).failure();
  if (*weld) timings.note(Timings::weld, weldTimer.finish());
  RunResultFactory::TagsBefore before = tagsBefore(document.mesh());
  Outcome<Activation> activation = runPlugin(document, positions, *weld, timings, progress);
  if (!activation) return std::move(activation).failure();
  // The result of the file's own corners; the host let go once it holds what the run found.
  const StepTimer checkTimer;
  Outcome<RunResult> result =
      collectResult(document, *activation, std::move(before), std::move(positions));
  activation->host.reset();
  if (!result) return std::move(result).failure();
  if (result->hasPositions()) timings.noteWeldingChecked();
  // An input that --in-place would replace with itself is not written.
  const std::string output = options_.inPlace && !result->tagsChanged() ? "" : target_.path;
  Checked checked = checkParts(document, *result, *weld, output);
  timings.note(Timings::result, checkTimer.finish());
  const StepTimer previewTimer;
  Outcome<void> drawn = drawPreview(document, *result);
  if (!drawn) return std::move(drawn).failure();
  if (!options_.preview.empty()) timings.note(Timings::preview, previewTimer.finish());
  // The parts before the result, which may replace the input they are read from.
  const StepTimer splitTimer;
  Outcome<size_t> parts = splitParts(document, *result, progress);
  if (!parts) return std::move(parts).failure();
  if (!splitFolder_.path.empty()) timings.note(Timings::split, splitTimer.finish());
  // What the weld and the check found, made before the result is written.
  const std::string told = (*weld ? (*weld)->line : "") + checked.warning;
  // Writing needs no position.
  result->releasePositions();
  const StepTimer writeTimer;
  Outcome<void> written = writeOutput(document, output, inputBytes, progress);
  if (!written) return std::move(written).failure();
  timings.note(Timings::write, writeTimer.finish());
  Outcome<void> summarised = summariseWritten(document, *result, output, told, *parts, timings);
  if (!summarised) return std::move(summarised).failure();
  // Moved: a copy could run out of memory once the result is written.
  return std::move(checked.reportEntry);
}

// The mesh, and the polygons the user selected.
Outcome<std::unique_ptr<MeshDocument>> FileRun::readMesh(uint64_t inputBytes, Progress& progress,
                                                         Timings& timings) const {
  const StepTimer timer;
  progress.start("reading " + forStandardError(shownInput(input_)));
  SystemDisk system;
  Outcome<std::unique_ptr<MeshDocument>> read =
      readDocument(disk_ != nullptr ? *disk_ : system, input_, progress.callback(),
                   threadsOf(options_), positionsWanted(inputBytes), &pool_);
  progress.finish();
  if (!read) return read;
  timings.note(Timings::read, timer.finish());
  Outcome<void> format = checkOutputFormat(**read);
  if (!format) return std::move(format).failure();
  Outcome<void> selected = select((*read)->mesh());
  if (!selected) return std::move(selected).failure();
  return read;
}

// The output keeps the input's format: a name that gives another one is
// refused. A format the tool does not write is written as OBJ, to a name
// that says so (or to standard output), and never in place of its input,
// even one named .obj: the file would lose its own format.
Outcome<void> FileRun::checkOutputFormat(const MeshDocument& document) const {
  const std::string& output = target_.path;
  const DocumentFormat* named = output.empty() ? nullptr : formatNamedBy(output);
  if (named != nullptr && !namesOneFormat(*named)) named = nullptr;
  const char* format = document.formatName();
  const char* written = document.writtenFormatName();
  if (std::strcmp(format, written) != 0) {
    if (output.empty() || output == "-" ||
        (!options_.inPlace && named != nullptr && std::strcmp(named->name, written) == 0)) {
      return {};
    }
    return Failure::ofInput(output + ": " + input_ + " is " + format +
                            ", which the tool does not write; its parts are written as " + written +
                            ": give an output name ending in .obj" +
                            (options_.inPlace ? " with -o instead of --in-place" : ""));
  }
  if (named == nullptr || std::strcmp(named->name, format) == 0) return {};
  return Failure::ofInput(output + ": the name says " + named->name + " (" + named->extension +
                          "), but " + input_ + " is " + format +
                          " and the tool does not convert formats; give the output the input's "
                          "extension");
}

// The polygons the options select; a group no face carries is warned of.
Outcome<void> FileRun::select(standin::Mesh& mesh) const {
  Outcome<void> selected = Selection::apply(mesh, options_.selectFaces, options_.selectGroups);
  if (!selected) return selected;
  for (const std::string& group : options_.selectGroups) {
    if (group != "default" && mesh.tags().find(group) == standin::TagTable::none) {
      messages_ << forStandardError("autoparts: warning: --select-group " + group +
                                    ": no face has that part name\n");
    }
  }
  return {};
}

// Whether the run needs the points' positions, so that reading keeps
// them: --weld, the report and the preview need them, and the welding
// check has them wherever the file is small. Elsewhere they are read,
// once, only for a mesh that looks unwelded (looksUnwelded).
bool FileRun::positionsWanted(uint64_t inputBytes) const {
  return options_.weld >= 0 || !options_.report.empty() || !options_.preview.empty() ||
         inputBytes <= weldingCheckFileBytes;
}

// --weld: each polygon's corners as the points they are merged into, so
// that the host presents one point where the merge would leave one, and
// what the merge did; none without --weld.
Outcome<std::optional<FileRun::Weld>> FileRun::weldPoints(const MeshDocument& document,
                                                          const Positions& positions) const {
  if (options_.weld < 0) return std::optional<Weld>();
  assert(positions && "--weld reads the positions");
  const standin::Mesh& mesh = document.mesh();
  const double diagonal = options_.weldRelative ? boxDiagonal(*positions) : 0;
  const double distance = options_.weldRelative ? options_.weld / 100 * diagonal : options_.weld;
  // The distance as given, and what a share of the model's size came to.
  std::string shown = WeldDistance::plainDigits(options_.weld) + (options_.weldRelative ? "%" : "");
  // A box too large for a double gives no share of it to weld by.
  if (!std::isfinite(distance)) {
    return Failure::ofInput(shownInput(input_) + ": --weld " + shown +
                            ": the diagonal of the box around the mesh's points, or that share of "
                            "it, is beyond the largest number a double holds; give --weld a "
                            "distance instead");
  }
  const standin::PointWeld weld(*positions, mesh.pointLayers(), distance);
  const WeldJoin join(mesh, weld.map(), *positions);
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
  return std::optional<Weld>(Weld{weld.weldedCorners(mesh), distance, line.str()});
}

// The host's records and one activation, on the merged corners with --weld:
// the file's own are back in the mesh once the activation is over.
Outcome<FileRun::Activation> FileRun::runPlugin(MeshDocument& document, const Positions& positions,
                                                std::optional<Weld>& weld, Timings& timings,
                                                Progress& progress) const {
  const MergedCorners merged(document.mesh(), weld ? &weld->corners : nullptr);
  const StepTimer timer;
  auto host = std::make_unique<standin::Host>(document.mesh(), options_.hugePages, &pool_);
  if (positions) host->setPointPositions(&*positions);
  timings.note(Timings::records, timer.finish());
  const StepTimer runTimer;
  Outcome<standin::ActivationReport> report = activate(document, *host, progress);
  if (!report) return std::move(report).failure();
  timings.note(Timings::run, runTimer.finish());
  return Activation{std::move(host), *report};
}

// One activation, as the host runs it, with the scans' progress shown.
Outcome<standin::ActivationReport> FileRun::activate(MeshDocument& document, standin::Host& host,
                                                     Progress& progress) const {
  standin::Mesh& mesh = document.mesh();
  Outcome<void> layers = LayerChoice::apply(options_.layers, document, host, shownInput(input_));
  if (!layers) return std::move(layers).failure();
  const bool narrowed = !options_.selectFaces.empty() || !options_.selectGroups.empty();
  if (narrowed) {
    Outcome<void> covered = Selection::covered(mesh, host);
    if (!covered) return std::move(covered).failure();
  }
  if (options_.renameAll) clearNames(mesh, host);
  progress.start("running the plug-in");
  host.setScanProgress([&progress](size_t scan, bool points, uint64_t done, uint64_t total) {
    progress.relabel("running the plug-in: pass " + std::to_string(scan + 1) +
                     (points ? " (points)" : " (polygons)"));
    progress.update(done, total);
  });
  const standin::ActivationReport report = host.activate(module_);
  host.setScanProgress({});
  progress.finish();
  if (report.outOfMemory) return EditFailure::outOfMemory(shownInput(input_));
  if (!report.committed) return EditFailure::of(report, shownInput(input_));
  return report;
}

// What the run found, made once from the host's buffers and the mesh; the
// positions read at most once, here only for a mesh that looks unwelded when
// the run took none; boxes, areas and centroids measured only for the report.
Outcome<RunResult> FileRun::collectResult(MeshDocument& document, const Activation& activation,
                                          RunResultFactory::TagsBefore before,
                                          Positions positions) const {
  if (!positions && looksUnwelded(document.mesh())) {
    Outcome<std::vector<double>> taken = takePositions(document);
    if (!taken) return std::move(taken).failure();
    positions = std::move(*taken);
  }
  Outcome<RunResult> result =
      RunResultFactory::create(document.mesh(), *activation.host, activation.report,
                               std::move(before), std::move(positions), !options_.report.empty());
  if (!result) return Failure::ofRun(shownInput(input_) + ": " + result.failure().message);
  return result;
}

// Parts that merging coincident points would join, wherever the positions
// were read, and the report's entry (which always has them). After --weld
// the run's points are already merged by that distance, so the answer is
// known without merging again.
FileRun::Checked FileRun::checkParts(const MeshDocument& document, const RunResult& result,
                                     const std::optional<Weld>& weld,
                                     const std::string& output) const {
  if (!result.hasPositions()) return {};
  const WeldingHint hint =
      weld ? WeldingHint::afterMerge(result.pointParts(), weld->distance)
           : WeldingHint(result.pointParts(), result.positions(), document.mesh().pointLayers(),
                         document.weldingCheckDistance());
  Checked checked;
  std::ostringstream warning;
  hint.print(warning);
  checked.warning = warning.str();
  if (options_.report.empty()) return checked;
  ReportEntry entry;
  entry.input = input_;
  entry.format = document.formatName();
  if (!output.empty()) entry.output = output;
  entry.points = result.pointCount();
  entry.polygons = result.polygonCount();
  entry.selected = result.selectedPolygons();
  entry.coincidentPoints = hint.coincidentPoints();
  entry.partsIfWelded = hint.partsIfWelded();
  checked.reportEntry = Report(options_.reportFormat).entry(entry, result);
  return checked;
}

// The picture, only when asked for, through the folder the plan holds open
// for it: nothing of it runs otherwise.
Outcome<void> FileRun::drawPreview(const MeshDocument& document, const RunResult& result) const {
  if (picture_.path.empty()) return {};
  const Outcome<std::vector<PolygonStroke>> strokes = document.polygonStrokes();
  if (!strokes) {
    return Failure::ofRun("preview " + picture_.file + ": " + strokes.failure().message);
  }
  if (picture_.folder == nullptr) {
    return preview::PreviewWriter::write(result, document.mesh(), *strokes, options_.previewOptions,
                                         picture_.file);
  }
  AtomicOutput out;
  const std::string name = picture_.file.substr(Paths::nameStart(picture_.file));
  Outcome<void> opened = out.open(picture_.folder, name, picture_.file);
  if (!opened) return opened;
  out.keepOff(keptOff(document, picture_.keepOff));
  return preview::PreviewWriter::write(result, document.mesh(), *strokes, options_.previewOptions,
                                       picture_.file, &out);
}

// Each part as a file of its own, only when asked for: how many were written.
Outcome<size_t> FileRun::splitParts(const MeshDocument& document, const RunResult& result,
                                    Progress& progress) const {
  if (splitFolder_.path.empty()) return size_t{0};
  PartSplit split(result, document, input_, splitFolder_, guarded_);
  Outcome<void> written =
      split.write(result.hasPositions() ? &result.positions() : nullptr, progress);
  if (!written) return std::move(written).failure();
  return split.written().size();
}

std::vector<FileIdentity> FileRun::keptOff(const MeshDocument& document,
                                           const std::vector<FileIdentity>& planned) {
  std::vector<FileIdentity> files = planned;
  if (document.inputIdentity()) files.push_back(*document.inputIdentity());
  return files;
}

// The result to `output`, when there is one.
Outcome<void> FileRun::writeOutput(MeshDocument& document, const std::string& output,
                                   uint64_t inputBytes, Progress& progress) const {
  if (output.empty()) return {};
  progress.start("writing " + forStandardError(shownPath(output)));
  Outcome<void> written = isStandardStream(output)
                              ? writeStandardOutput(document, inputBytes, progress)
                              : writeFile(document, output, inputBytes, progress);
  progress.finish();
  return written;
}

// Writes the document to `out`, its bytes counted for the progress display.
Outcome<void> FileRun::writeCounted(const MeshDocument& document, std::ostream& out,
                                    const std::string& shown, uint64_t inputBytes,
                                    Progress& progress) {
  ProgressStreambuf counter(out.rdbuf(), &progress, inputBytes);
  std::ostream counted(&counter);
  Outcome<void> written = document.write(counted);
  if (written && !counted.flush()) return Failure::ofRun(shown + ": cannot write");
  return written;
}

// The result on standard output, for a pipe.
Outcome<void> FileRun::writeStandardOutput(const MeshDocument& document, uint64_t inputBytes,
                                           Progress& progress) {
  StandardStreams::makeBinary();
  FileStreambuf buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  Outcome<void> written = writeCounted(document, out, "standard output", inputBytes, progress);
  const bool flushed = written && out.flush();
  // A failed write is told by the system's reason, whatever the writer saw.
  if (buffer.failure() != 0) {
    return Failure::ofRun(std::string("standard output: cannot write: ") +
                          std::strerror(buffer.failure()));
  }
  if (!written || flushed) return written;
  return Failure::ofRun("standard output: cannot write");
}

// The result in a file, whole or not at all.
Outcome<void> FileRun::writeFile(MeshDocument& document, const std::string& output,
                                 uint64_t inputBytes, Progress& progress) const {
  AtomicOutput file;
  // In the folder the plan opened, wherever its name leads by now.
  const size_t nameStart = Paths::nameStart(target_.file);
  Outcome<void> opened = target_.folder != nullptr
                             ? file.open(target_.folder, target_.file.substr(nameStart), output)
                             : file.open(target_.file, output);
  if (!opened) return opened;
  // Replacing the input: only the file that was read, never one another run wrote meanwhile.
  if (options_.inPlace) file.replaceOnly(document.inputStatus());
  // Never an input in the folder's place.
  file.keepOff(keptOff(document, target_.keepOff));
  Outcome<void> written = writeCounted(document, file.stream(), output, inputBytes, progress);
  // The input closed before it may be replaced (Windows refuses an open file).
  document.releaseInput();
  if (written) written = file.commit();
  if (written) return {};
  // A failed write is told by the system's reason, whatever the writer saw.
  if (!file.writeError().empty()) return Failure::ofRun(file.writeError());
  return Failure::ofRun(std::move(written).failure().message);
}

// A dry run says when writing its result would fail, as -o would find.
void FileRun::warnIfUnwritable(const MeshDocument& document) const {
  const Outcome<void> writable = document.writable();
  if (writable) return;
  messages_ << forStandardError("autoparts: warning: " + writable.failure().message +
                                "; writing the result would fail\n");
}

// The summary once the result is written: memory that runs out now is
// told with the result where it went.
Outcome<void> FileRun::summariseWritten(const MeshDocument& document, const RunResult& result,
                                        const std::string& output, const std::string& told,
                                        size_t partsWritten, const Timings& timings) const {
  try {
    summarise(document, result, output, told, partsWritten, timings);
  } catch (const std::bad_alloc&) {
    if (output.empty()) throw;
    return EditFailure::outOfMemoryAfterWriting(shownInput(input_), shownPath(output));
  }
  return {};
}

// What the run did (`told`: the weld's and the welding hint's lines), what
// was written, and on request how long it took.
void FileRun::summarise(const MeshDocument& document, const RunResult& result,
                        const std::string& output, const std::string& told, size_t partsWritten,
                        const Timings& timings) const {
  std::ostream& out = messages_;
  const Summary summary(result);
  summary.print(out, shownInput(input_), document.formatName(), StandardStreams::errorIsTerminal());
  LayerTable(document.mesh(), document.layerNames()).print(out, StandardStreams::errorIsTerminal());
  const std::string note = document.readingNote();
  if (!note.empty()) out << forStandardError("autoparts: " + note + "\n");
  out << told;
  if (options_.parts) {
    // With several inputs each table stands under its file's name.
    const bool terminal = StandardStreams::outputIsTerminal();
    if (options_.inputs.size() > 1) {
      const std::string name = shownInput(input_);
      data_ << (terminal ? TerminalText::escaped(name) : name) << ":\n";
    }
    summary.printParts(data_, terminal);
  }
  printWhereWritten(document, result, output, partsWritten);
  // What the memory figures are: each file's own when one runs at a time;
  // under -j the files run at once share the process, whose peak it is.
  if (options_.timings) out << timings.line(options_.jobs > 1 && options_.inputs.size() > 1);
}

// Where the result, the parts and the picture went, or why nothing was written.
void FileRun::printWhereWritten(const MeshDocument& document, const RunResult& result,
                                const std::string& output, size_t partsWritten) const {
  std::ostream& out = messages_;
  if (options_.inPlace && !result.tagsChanged()) {
    out << forStandardError("autoparts: " + input_ +
                            ": nothing to change; the file is left untouched\n");
  } else if (output.empty() && splitFolder_.path.empty()) {
    warnIfUnwritable(document);
    out << "autoparts: nothing written (give -o FILE, --out-dir DIR or --in-place)\n";
  } else if (!output.empty() && target_.folder != nullptr && target_.folder->moved()) {
    // Where the result went: the folder held, wherever it is now.
    out << forStandardError("autoparts: written to " +
                            target_.file.substr(Paths::nameStart(target_.file)) +
                            " in the folder that was " + target_.folder->path() +
                            " when the run began (it was moved or replaced during the run)\n");
  } else if (!output.empty()) {
    out << forStandardError("autoparts: written to " + shownPath(output) + "\n");
  }
  if (!splitFolder_.path.empty()) {
    out << forStandardError("autoparts: " + std::to_string(partsWritten) +
                            (partsWritten == 1 ? " part" : " parts") + " written to " +
                            splitFolder_.path + "/, a file each\n");
  }
  if (!options_.preview.empty()) {
    out << forStandardError("autoparts: preview drawn to " + picture_.path + "\n");
  }
}

}  // namespace tool
