// autoparts: runs the plug-in on a mesh file through the stand-in host.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "standin/Host.h"
#include "standin/Module.h"
#include "standin/PointWeld.h"
#include "threads/ParallelRanges.h"
#include "tool/cli/Options.h"
#include "tool/cli/Selection.h"
#include "tool/files/AtomicOutput.h"
#include "tool/files/FileStreambuf.h"
#include "tool/files/FileSystem.h"
#include "tool/files/PendingFiles.h"
#include "tool/formats/FormatRegistry.h"
#include "tool/preview/PreviewWriter.h"
#include "tool/results/LayerTable.h"
#include "tool/results/Report.h"
#include "tool/results/RunResult.h"
#include "tool/results/RunResultFactory.h"
#include "tool/results/Summary.h"
#include "tool/results/WeldingHint.h"
#include "tool/run/Batch.h"
#include "tool/run/OutputPlan.h"
#include "tool/terminal/Progress.h"
#include "tool/terminal/ProgressStreambuf.h"
#include "tool/terminal/TerminalText.h"

namespace tool {

namespace {

using Clock = std::chrono::steady_clock;

static_assert(maxJobs <= PendingFiles::capacity,
              "every file run at once can have its temporary file watched");

// The points' positions are read for the welding check of every file of at
// most this many bytes, whatever else the run needs: reading them then costs
// little (see docs/tool.md).
constexpr uint64_t weldingCheckFileBytes = uint64_t{16} << 20;

// Text for standard error: escaped when it is a terminal (names come from files).
std::string forStandardError(const std::string& text) {
  return FileSystem::standardErrorIsTerminal() ? TerminalText::escaped(text, true) : text;
}

// Prints `message` as the tool's error and gives `status`, for main to return.
int fail(int status, const std::string& message) {
  std::cerr << "autoparts: " << forStandardError(message) << "\n";
  return status;
}

// How long a step took, and the most memory held once it was done.
struct StepFigures {
  double seconds = 0;
  double peakMegabytes = 0;
};

// Measures one step from its construction to finish().
class StepTimer {
 public:
  StepTimer() : start_(Clock::now()) {}
  StepFigures finish() const {
    return {std::chrono::duration<double>(Clock::now() - start_).count(),
            FileSystem::peakMegabytes()};
  }

 private:
  Clock::time_point start_;  // when the step began
};

// What the steps of one input file's run hand on to each other.
struct Run {
  const Options* options = nullptr;  // the call's options; never null once set
  std::string input;                 // the mesh file to read
  std::string output;                // the file to write ("-": standard output); empty: none
  const OutputPlan::Target* target = nullptr;  // the result's file, as planned; never null once set
  const OutputPlan::Target* picture = nullptr;  // the same for --preview; never null once set
  const standin::Module* module = nullptr;      // the loaded plug-in, shared by every file
  std::ostream* messages = &std::cerr;          // where this file's messages go
  std::ostream* data = &std::cout;              // where this file's listings go
  std::unique_ptr<MeshDocument> document;       // the mesh file; set once read
  uint64_t inputBytes = 0;                      // the input's size, for the writing progress
  RunResultFactory::TagsBefore before;  // each polygon's tag before the run; moved to result
  standin::ActivationReport report;     // what the activation did
  bool changed = false;                 // the run changed some polygon's part name
  std::unique_ptr<RunResult> result;    // what the run found; set once the run is over
  std::string reportEntry;              // this file's part of --report; empty: none
  std::string weldingWarning;           // the welding hint's lines; empty: none
  mutable std::string failure;          // the message of the error the run ended with; empty: none
  std::optional<std::vector<float>> positions;  // read before the run (--weld); moved to result
  std::vector<uint32_t> ownCorners;  // --weld: the file's corners while the mesh's are merged
  std::string weldLine;              // --weld: what the merge did, for the summary
  StepFigures read, weld, records, activation, write, check, preview;

  // Prints `message` as this file's error and gives `status`, for the run to
  // end with; the message is kept for the report.
  int fail(int status, const std::string& message) const {
    *messages << "autoparts: " << forStandardError(message) << "\n";
    failure = message;
    return status;
  }
};

// The module that came with this program: next to it, where an installed
// tool has it (lib/autoparts/ beside bin/), or where the build puts it.
std::string defaultModulePath(const char* argv0) {
  const std::string folder = FileSystem::programFolder(argv0);
  const std::string candidates[] = {folder + "/" + AUTOPARTS_MODULE_FILE,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_INSTALLED_TOOL,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_TOOL};
  for (const std::string& candidate : candidates) {
    if (FileSystem::readable(candidate)) return candidate;
  }
  return candidates[2];
}

// The --out-dir and --preview folders, and the folders above them, made
// when missing: after every check of the call, before any file is written.
int makeOutputFolders(const OutputPlan& plan) {
  for (const OutputPlan::Folder& folder : plan.foldersToMake()) {
    std::error_code error;
    std::filesystem::create_directories(folder.path, error);
    if (error) {
      return fail(exitFailure, folder.option + " " + folder.path +
                                   ": cannot create the folder: " + error.message());
    }
  }
  return exitSuccess;
}

// Standard input or output, written "-" on the command line.
bool isStandardStream(const std::string& path) {
  return path == "-";
}

// A path as messages show it.
std::string shownPath(const std::string& path) {
  return isStandardStream(path) ? "standard output" : path;
}

// The input as messages show it.
std::string shownInput(const std::string& path) {
  return isStandardStream(path) ? "standard input" : path;
}

// The plug-in, before the work of reading.
int loadModule(const Options& options, const char* argv0,
               std::unique_ptr<standin::Module>* module) {
  const std::string path =
      options.modulePath.empty() ? defaultModulePath(argv0) : options.modulePath;
  std::string error;
  *module = standin::Module::load(path, &error);
  return *module == nullptr ? fail(exitModuleFailure, error) : exitSuccess;
}

// The output keeps the input's format: a name that gives the other one is refused.
int checkOutputFormat(const Run& run) {
  const DocumentFormat* named = run.output.empty() ? nullptr : formatNamedBy(run.output);
  const char* format = run.document->formatName();
  if (named == nullptr || std::strcmp(named->name, format) == 0) return exitSuccess;
  return run.fail(exitBadInput, run.output + ": the name says " + named->name + " (" +
                                    named->extension + "), but " + run.input + " is " + format +
                                    " and the tool does not convert formats; give the output "
                                    "the input's extension");
}

// The threads one file's reading, records and writing may use: as asked
// but no more than the cores available (threads beyond them only wait for
// each other), or those cores shared among the files run at once.
unsigned threadsOf(const Options& options) {
  const unsigned cores = threads::defaultThreads();
  if (options.threads > 0) return std::min(options.threads, cores);
  return std::max(1u, cores / std::max(1u, options.jobs));
}

// Says so when --threads asks for more threads than there are cores.
void warnOfLoweredThreads(const Options& options) {
  if (options.threads <= threadsOf(options)) return;
  std::cerr << "autoparts: warning: --threads " << options.threads << ": more than the "
            << threadsOf(options) << " cores this process may use; each file runs on "
            << threadsOf(options) << " threads\n";
}

// The mesh, and the polygons the user selected.
int readMesh(Run& run, Progress& progress) {
  const StepTimer timer;
  const Options& options = *run.options;
  std::string error;
  progress.start("reading " + forStandardError(shownInput(run.input)));
  run.document = readDocument(run.input, &error, progress.callback(), threadsOf(options));
  progress.finish();
  if (run.document == nullptr) return run.fail(exitBadInput, error);
  run.read = timer.finish();
  run.inputBytes = FileSystem::sizeOf(run.input);
  const int status = checkOutputFormat(run);
  if (status != exitSuccess) return status;
  standin::Mesh& mesh = run.document->mesh();
  if (!Selection::apply(mesh, options.selectFaces, options.selectGroups, &error)) {
    return run.fail(exitBadInput, error);
  }
  for (const std::string& group : options.selectGroups) {
    if (group != "default" && mesh.tags().find(group) == standin::TagTable::none) {
      *run.messages << forStandardError("autoparts: warning: --select-group " + group +
                                        ": no face has that part name\n");
    }
  }
  return exitSuccess;
}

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

// A --layers list that holds no polygon would run on nothing: refused,
// with the layers the polygons are on.
int noPolygonOnLayers(const Run& run) {
  std::string list;
  for (const auto& [first, last] : run.options->layers.ranges()) {
    list += (list.empty() ? "" : ",") + std::to_string(first) +
            (last > first ? "-" + std::to_string(last) : "");
  }
  const LayerTable layers(run.document->mesh(), run.document->layerNames());
  return run.fail(exitBadInput, shownInput(run.input) + ": --layers " + list +
                                    ": no polygon is on these layers; " +
                                    layers.polygonLayersText());
}

// The tags before the run, for the summary.
void keepTagsBefore(Run& run) {
  const standin::Mesh& mesh = run.document->mesh();
  run.before.ids.resize(mesh.polygonCount());
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    run.before.ids[polygon] = mesh.tagId(polygon);
  }
  run.before.table = mesh.tags();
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

// Whether some polygon's part name differs from the one it had before the run.
bool tagsChanged(const Run& run) {
  const standin::Mesh& mesh = run.document->mesh();
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const int32_t before = run.before.ids[polygon];
    const std::string* after = mesh.tag(polygon);
    if ((before == standin::TagTable::none) != (after == nullptr)) return true;
    if (after != nullptr && *after != run.before.table.text(before)) return true;
  }
  return false;
}

// The file's failure for want of memory, the tool's or the stand-in host's.
int outOfMemory(Run& run) {
  return run.fail(exitFailure, shownInput(run.input) +
                                   ": out of memory: the file needs more than the system "
                                   "gives; its result was not written");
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

// The plug-in ended its edit with an error, so the host kept nothing of it:
// memory that ran out in the plug-in is told as the file's out of memory.
int discardedEdit(Run& run) {
  const EDError error = run.report.doneError;
  if (error == EDERR_NOMEMORY) {
    return run.fail(exitFailure, shownInput(run.input) +
                                     ": out of memory in the plug-in: the file needs more than "
                                     "the system gives; nothing was changed or written");
  }
  return run.fail(exitFailure, shownInput(run.input) + ": the plug-in discarded its edit (error " +
                                   std::to_string(error) + ", " + editErrorName(error) +
                                   "); nothing was changed or written");
}

// One activation, as the host runs it, with the scans' progress shown. An
// input that --in-place would replace with itself is not written.
int activate(Run& run, standin::Host& host, Progress& progress) {
  const StepTimer timer;
  standin::Mesh& mesh = run.document->mesh();
  chooseLayers(run.options->layers, mesh, host);
  if (!run.options->layers.empty() && !anyPolygonCovered(mesh, host)) return noPolygonOnLayers(run);
  std::string error;
  const bool narrowed = !run.options->selectFaces.empty() || !run.options->selectGroups.empty();
  if (narrowed && !Selection::covered(mesh, host, &error)) return run.fail(exitBadInput, error);
  if (run.options->renameAll) clearNames(mesh, host);
  progress.start("running the plug-in");
  host.setScanProgress([&progress](size_t scan, bool points, uint64_t done, uint64_t total) {
    progress.relabel("running the plug-in: pass " + std::to_string(scan + 1) +
                     (points ? " (points)" : " (polygons)"));
    progress.update(done, total);
  });
  run.report = host.activate(*run.module);
  host.setScanProgress({});
  progress.finish();
  if (run.report.outOfMemory) return outOfMemory(run);
  if (!run.report.committed) return discardedEdit(run);
  run.changed = tagsChanged(run);
  if (run.options->inPlace && !run.changed) run.output.clear();
  run.activation = timer.finish();
  return exitSuccess;
}

// Writes the document to `out`, its bytes counted for the progress display.
bool writeCounted(const Run& run, std::ostream& out, Progress& progress, std::string* error) {
  ProgressStreambuf counter(out.rdbuf(), &progress, run.inputBytes);
  std::ostream counted(&counter);
  return run.document->write(counted, error) && counted.flush();
}

// The result on standard output, for a pipe.
bool writeStandardOutput(const Run& run, Progress& progress, std::string* error) {
  FileSystem::binaryStandardStreams();
  FileStreambuf buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  const bool written = writeCounted(run, out, progress, error) && out.flush();
  if (buffer.failure() != 0) {
    *error = std::string("standard output: cannot write: ") + std::strerror(buffer.failure());
  }
  return written && buffer.failure() == 0;
}

// The result in a file, whole or not at all.
bool writeFile(const Run& run, Progress& progress, std::string* error) {
  AtomicOutput file;
  if (!file.open(run.target->file, run.output, error)) return false;
  // Replacing the input: only the file that was read, never one another run wrote meanwhile.
  if (run.options->inPlace) file.replaceOnly(run.document->inputStatus());
  const bool written = writeCounted(run, file.stream(), progress, error);
  // The input closed before it may be replaced (Windows refuses an open file).
  run.document->releaseInput();
  if (written && file.commit(error)) return true;
  // A failed write is told by the system's reason, whatever the writer saw.
  if (!file.writeError().empty()) *error = file.writeError();
  return false;
}

int writeOutput(Run& run, Progress& progress) {
  const StepTimer timer;
  if (!run.output.empty()) {
    std::string error;
    progress.start("writing " + forStandardError(shownPath(run.output)));
    const bool written = isStandardStream(run.output) ? writeStandardOutput(run, progress, &error)
                                                      : writeFile(run, progress, &error);
    progress.finish();
    if (!written) return run.fail(exitFailure, error);
  }
  run.write = timer.finish();
  return exitSuccess;
}

// Three coordinates per point from the document, as many as its points;
// false with `*error` set when they cannot be read.
bool readPositions(const MeshDocument& document, std::vector<float>* xyz, std::string* error) {
  if (!document.pointPositions(xyz, error)) return false;
  if (xyz->size() == size_t{3} * document.mesh().pointCount()) return true;
  *error = "the " + std::string(document.formatName()) + " reader gave " +
           std::to_string(xyz->size()) + " coordinates for " +
           std::to_string(document.mesh().pointCount()) + " points";
  return false;
}

// --weld: for the run, each polygon uses the points its own are merged
// into, so that the host presents one point where the merge would leave
// one; the file's own corners wait in run.ownCorners. The positions read
// for it serve the result too.
int weldPoints(Run& run) {
  if (run.options->weld < 0) return exitSuccess;
  const StepTimer timer;
  std::string error;
  run.positions.emplace();
  if (!readPositions(*run.document, &*run.positions, &error)) return run.fail(exitFailure, error);
  standin::Mesh& mesh = run.document->mesh();
  const standin::PointWeld weld(*run.positions, mesh.pointLayers(), run.options->weld);
  run.ownCorners = weld.weldedCorners(mesh);
  mesh.swapPolygonPoints(&run.ownCorners);
  std::ostringstream line;
  line << "autoparts: --weld " << run.options->weld << ": " << weld.weldedPoints()
       << " points merged into " << weld.groups() << " for the run (the file keeps every point)\n";
  run.weldLine = line.str();
  run.weld = timer.finish();
  return exitSuccess;
}

// The file's own polygon corners back in the mesh once the run and its
// result are done, for the preview to draw.
void unweldPoints(Run& run) {
  if (run.options->weld < 0) return;
  run.document->mesh().swapPolygonPoints(&run.ownCorners);
  run.ownCorners = std::vector<uint32_t>();
}

// Whether the run reads the points' positions before the result is made:
// the report and the preview need them, and the welding check has them
// wherever the file is small. Elsewhere the result's factory asks for them
// only when the parts are as small as an unwelded mesh's.
bool positionsWanted(const Run& run) {
  const Options& options = *run.options;
  return !options.report.empty() || !options.preview.empty() ||
         run.inputBytes <= weldingCheckFileBytes;
}

// What the run found, made once from the host's buffers and the mesh; the
// positions read at most once, and only when something needs them.
int collectResult(Run& run, const standin::Host& host) {
  const MeshDocument& document = *run.document;
  std::string error;
  std::optional<std::vector<float>> positions = std::move(run.positions);
  if (!positions && positionsWanted(run)) {
    positions.emplace();
    if (!readPositions(document, &*positions, &error)) return run.fail(exitFailure, error);
  }
  run.result = RunResultFactory::create(
      document.mesh(), host, run.report, std::move(run.before), std::move(positions),
      [&document](std::vector<float>* xyz, std::string* problem) {
        return readPositions(document, xyz, problem);
      },
      &error);
  if (run.result == nullptr) return run.fail(exitFailure, shownInput(run.input) + ": " + error);
  return exitSuccess;
}

// This file's entry of --report.
std::string reportEntry(const Run& run, const WeldingHint& hint) {
  const RunResult& result = *run.result;
  ReportEntry entry;
  entry.input = run.input;
  entry.format = run.document->formatName();
  if (!run.output.empty()) entry.output = run.output;
  entry.points = result.pointCount();
  entry.polygons = result.polygonCount();
  entry.selected = result.selectedPolygons();
  entry.coincidentPoints = hint.coincidentPoints();
  entry.partsIfWelded = hint.partsIfWelded();
  return Report(run.options->reportFormat).entry(entry, result);
}

// The entry of --report for a file that failed with `status`.
std::string failureEntry(const Options& options, const Run& run, int status) {
  if (options.report.empty()) return {};
  return Report(options.reportFormat).entry(ReportFailure{run.input, status, run.failure});
}

// Parts that merging coincident points would join, wherever the positions
// were read, and the report's entry (which always has them).
void checkParts(Run& run) {
  const RunResult& result = *run.result;
  if (!result.hasPositions()) return;
  const WeldingHint hint(result.pointParts(), result.positions(), result.mesh().pointLayers(),
                         std::max(run.options->weld, 0.0));
  std::ostringstream warning;
  hint.print(warning);
  run.weldingWarning = warning.str();
  if (!run.options->report.empty()) run.reportEntry = reportEntry(run, hint);
}

// The picture, only when asked for: nothing of it runs otherwise.
int drawPreview(Run& run) {
  const StepTimer timer;
  std::string error;
  const Options& options = *run.options;
  if (!run.picture->path.empty() &&
      !preview::PreviewWriter::write(*run.result, *run.document, options.previewOptions,
                                     run.picture->file, &error)) {
    return run.fail(exitFailure, error);
  }
  run.preview = timer.finish();
  return exitSuccess;
}

// What the memory figures are: each file's own when one runs at a time;
// under -j the files run at once share the process, whose peak it is.
const char* peakMemoryOf(const Options& options) {
  return options.jobs > 1 && options.inputs.size() > 1
             ? "the process's peak memory (files run at once share it)"
             : "peak memory";
}

// How long each step took, and the peak memory after it: the result (with
// the welding check where the positions were read), then the main steps;
// the preview's after the note that it was drawn.
std::string timingsLine(const Run& run) {
  const char* peak = peakMemoryOf(*run.options);
  char line[480];
  std::snprintf(line, sizeof line, "autoparts: the result%s %.3f s; %s %.0f MB after it\n",
                run.result->hasPositions() ? " and the welding check" : "", run.check.seconds, peak,
                run.check.peakMegabytes);
  std::string text = line;
  std::snprintf(line, sizeof line,
                "autoparts: read %.3f s, records %.3f s, run %.3f s, write %.3f s; %s "
                "%.0f MB after reading, %.0f MB after the records, %.0f MB after the run, %.0f MB "
                "after writing\n",
                run.read.seconds, run.records.seconds, run.activation.seconds, run.write.seconds,
                peak, run.read.peakMegabytes, run.records.peakMegabytes,
                run.activation.peakMegabytes, run.write.peakMegabytes);
  return text + line;
}

// How long merging the points took, and the peak memory after it.
std::string weldTimingsLine(const Run& run) {
  char line[240];
  std::snprintf(line, sizeof line, "autoparts: weld %.3f s; %s %.0f MB after it\n",
                run.weld.seconds, peakMemoryOf(*run.options), run.weld.peakMegabytes);
  return line;
}

// The preview's time, after the note that it was drawn.
std::string previewTimingsLine(const Run& run) {
  char line[240];
  std::snprintf(line, sizeof line, "autoparts: preview %.3f s; %s %.0f MB after it\n",
                run.preview.seconds, peakMemoryOf(*run.options), run.preview.peakMegabytes);
  return line;
}

// A dry run says when writing its result would fail, as -o would find.
void warnIfUnwritable(const Run& run) {
  std::string reason;
  if (run.document->writable(&reason)) return;
  *run.messages << forStandardError("autoparts: warning: " + reason +
                                    "; writing the result would fail\n");
}

// What the run did, what was written, and on request how long it took.
void summarise(const Run& run) {
  const Options& options = *run.options;
  const MeshDocument& document = *run.document;
  std::ostream& out = *run.messages;
  const Summary summary(*run.result);
  summary.print(out, shownInput(run.input), document.formatName(),
                FileSystem::standardErrorIsTerminal());
  LayerTable(document.mesh(), document.layerNames())
      .print(out, FileSystem::standardErrorIsTerminal());
  out << run.weldLine << run.weldingWarning;
  if (options.parts) {
    // With several inputs each table stands under its file's name.
    const bool terminal = FileSystem::standardOutputIsTerminal();
    if (options.inputs.size() > 1) {
      const std::string name = shownInput(run.input);
      *run.data << (terminal ? TerminalText::escaped(name) : name) << ":\n";
    }
    summary.printParts(*run.data, terminal);
  }
  if (options.inPlace && !run.changed) {
    out << forStandardError("autoparts: " + run.input +
                            ": nothing to change; the file is left untouched\n");
  } else if (run.output.empty()) {
    warnIfUnwritable(run);
    out << "autoparts: nothing written (give -o FILE, --out-dir DIR or --in-place)\n";
  } else {
    out << forStandardError("autoparts: written to " + shownPath(run.output) + "\n");
  }
  if (options.timings) {
    out << timingsLine(run);
    if (options.weld >= 0) out << weldTimingsLine(run);
  }
  if (!options.preview.empty()) {
    out << forStandardError("autoparts: preview drawn to " + run.picture->path + "\n");
    if (options.timings) out << previewTimingsLine(run);
  }
}

// One input file from reading to the summary; gives its exit status.
int runFile(Run& run) {
  Progress progress(run.options->jobs == 1 && FileSystem::standardErrorIsTerminal());
  // A target the plan found unwritable ends the run before any work.
  if (run.target->status != exitSuccess) return run.fail(run.target->status, run.target->error);
  int status = readMesh(run, progress);
  if (status != exitSuccess) return status;
  keepTagsBefore(run);
  status = weldPoints(run);
  if (status != exitSuccess) return status;
  const StepTimer timer;
  auto host = std::make_unique<standin::Host>(run.document->mesh(), run.options->hugePages,
                                              threadsOf(*run.options));
  run.records = timer.finish();
  status = activate(run, *host, progress);
  // The positions are read before the input may be replaced; the host's
  // records are let go once the result holds what the run found.
  const StepTimer checkTimer;
  if (status == exitSuccess) status = collectResult(run, *host);
  host.reset();
  if (status == exitSuccess) checkParts(run);
  unweldPoints(run);
  run.check = checkTimer.finish();
  if (status == exitSuccess) status = drawPreview(run);
  if (status == exitSuccess) status = writeOutput(run, progress);
  if (status == exitSuccess) summarise(run);
  return status;
}

// runFile, with memory that runs out told as this file's failure (the
// others still run) instead of ending the tool; what it had read is let go
// first, so that the message can be printed.
int runFileWithinMemory(Run& run) {
  try {
    return runFile(run);
  } catch (const std::bad_alloc&) {
    run.result.reset();
    run.document.reset();
    return outOfMemory(run);
  }
}

// The message for a write to standard output that failed with `failure` (an errno).
std::string standardOutputError(const char* what, int failure) {
  return std::string("standard output: cannot write") + what + ": " + std::strerror(failure);
}

// The report of every file that ran, in input order, whole or not at all.
int writeReport(const Options& options, const std::string& reportFile,
                const std::vector<std::string>& entries, std::ostream& out,
                const FileStreambuf& outBuffer) {
  const Report report(options.reportFormat);
  const std::string text = report.document(entries, options.inputs.size() > 1);
  if (options.report == "-") {
    out << text << std::flush;
    if (outBuffer.failure() != 0) {
      return fail(exitFailure, standardOutputError(" the report", outBuffer.failure()));
    }
    return out ? exitSuccess : fail(exitFailure, "standard output: cannot write the report");
  }
  std::string error;
  AtomicOutput file;
  if (file.open(reportFile, options.report, &error)) {
    file.stream() << text;
    if (file.commit(&error)) return exitSuccess;
  }
  return fail(exitFailure, error);
}

// writeReport, with memory that runs out while the report is put together
// told as its failure (status 1, nothing of it written) instead of ending the tool.
int writeReportWithinMemory(const Options& options, const std::string& reportFile,
                            const std::vector<std::string>& entries, std::ostream& out,
                            const FileStreambuf& outBuffer) {
  try {
    return writeReport(options, reportFile, entries, out, outBuffer);
  } catch (const std::bad_alloc&) {
    return fail(exitFailure, shownPath(options.report) +
                                 ": out of memory: the report needs more than the system gives; "
                                 "it was not written");
  }
}

// The command line's requests that do no work: help and the version.
bool answeredAtOnce(const Options& options, std::ostream& out) {
  if (options.help) out << usageText();
  if (!options.help && options.version) out << "autoparts " << AUTOPARTS_VERSION << "\n";
  return options.help || options.version;
}

// Whatever went to standard output (listings, help) reached it: flushed,
// and a write that failed (a full disk, a closed stream or pipe, a file-size
// limit) told with the system's reason. `status` unless that failed.
int finishStandardOutput(int status, std::ostream& out, const FileStreambuf& outBuffer,
                         bool reportTold) {
  out.flush();
  if (outBuffer.failure() == 0 || reportTold) return status;
  return std::max(status, fail(exitFailure, standardOutputError("", outBuffer.failure())));
}

// The whole call: each step gives exitSuccess to go on, or the status to end
// with. Listings, help and the report go to `out`, standard output.
int runCall(int argc, char** argv, std::ostream& out, const FileStreambuf& outBuffer) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, &options, &error)) {
    return fail(exitBadInput, error + "\nTry 'autoparts --help' for more information.");
  }
  if (answeredAtOnce(options, out)) return finishStandardOutput(exitSuccess, out, outBuffer, false);
  warnOfLoweredThreads(options);
  // Every file the call writes, checked before any is read.
  OutputPlan plan;
  int status = OutputPlan::make(options, &plan, &error);
  if (status != exitSuccess) return fail(status, error);
  std::unique_ptr<standin::Module> module;
  status = loadModule(options, argv[0], &module);
  if (status == exitSuccess) status = makeOutputFolders(plan);
  if (status != exitSuccess) return status;
  // Every file on its own; a failure of one does not stop the others.
  std::vector<std::string> entries(options.inputs.size());
  Batch batch(options.jobs, std::cerr, out);
  status = batch.run(
      options.inputs.size(), [&](size_t index, std::ostream& messages, std::ostream& data) {
        Run run;
        run.options = &options;
        run.input = options.inputs[index];
        run.target = &plan.output(index);
        run.output = run.target->path;
        run.picture = &plan.preview(index);
        run.module = module.get();
        run.messages = &messages;
        run.data = &data;
        const int fileStatus = runFileWithinMemory(run);
        entries[index] = fileStatus == exitSuccess ? std::move(run.reportEntry)
                                                   : failureEntry(options, run, fileStatus);
        return fileStatus;
      });
  if (!options.report.empty()) {
    status = std::max(
        status, writeReportWithinMemory(options, plan.report().file, entries, out, outBuffer));
  }
  return finishStandardOutput(status, out, outBuffer, options.report == "-");
}

// The call with the process set up around it: a closed standard stream
// held, SIGXFSZ ignored from the start (so that standard output past a
// file-size limit fails as a file does), and standard output written
// through a buffer that keeps the reason of a failed write. Standard error
// flushes it before each message, so that the two keep their order.
int runTool(int argc, char** argv) {
  FileSystem::holdClosedStandardStreams();
  PendingFiles::installHandlers();
  // The threads that read and build a file free what they allocated for it.
  FileSystem::shareOneAllocatorArena();
  FileStreambuf outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  std::ostream* const tied = std::cerr.tie(&out);
  const int status = runCall(argc, argv, out, outBuffer);
  out.flush();
  std::cerr.tie(tied);
  return status;
}

}  // namespace

}  // namespace tool

// Memory that runs out outside a file's own run (the batch's texts, the
// command line) ends the call with a message and status 1, not std::terminate.
int main(int argc, char** argv) {
  try {
    return tool::runTool(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(
        "autoparts: out of memory: the system gives no more; the files not yet done were "
        "not run, and no report was written\n",
        stderr);
    return tool::exitFailure;
  }
}
