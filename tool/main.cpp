// autoparts: runs the plug-in on a mesh file through the stand-in host.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Module.h"
#include "tool/AtomicOutput.h"
#include "tool/FileStreambuf.h"
#include "tool/FileSystem.h"
#include "tool/FormatRegistry.h"
#include "tool/Options.h"
#include "tool/OutputTarget.h"
#include "tool/Progress.h"
#include "tool/ProgressStreambuf.h"
#include "tool/Selection.h"
#include "tool/Summary.h"
#include "tool/preview/PreviewWriter.h"

namespace tool {

namespace {

using Clock = std::chrono::steady_clock;

// Meshes from this many polygons show progress while the plug-in runs.
constexpr uint32_t largeMesh = 1000000;

// Prints `message` as the tool's error and gives `status`, for main to return.
int fail(int status, const std::string& message) {
  std::cerr << "autoparts: " << message << "\n";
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

// What the steps of one call hand on to each other.
struct Run {
  Options options;
  std::string output;       // the file to write: -o, or the input with --in-place; empty: none
  std::string outputFile;   // what `output` names: itself, or the file its link names
  std::string previewFile;  // the same for --preview
  std::unique_ptr<standin::Module> module;  // the loaded plug-in; set once loaded
  std::unique_ptr<MeshDocument> document;   // the mesh file; set once read
  uint64_t inputBytes = 0;                  // the input's size, for the writing progress
  std::vector<int32_t> tagsBefore;          // each polygon's tag id before the run
  standin::TagTable tableBefore;            // the tag table before the run
  standin::ActivationReport report;         // what the activation did
  StepFigures read, activation, write, preview;
};

// The module built beside this program: next to it, or where the build puts it.
std::string defaultModulePath(const char* argv0) {
  const std::string folder = FileSystem::programFolder(argv0);
  const std::string candidates[] = {folder + "/" + AUTOPARTS_MODULE_FILE,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_TOOL};
  for (const std::string& candidate : candidates) {
    if (FileSystem::readable(candidate)) return candidate;
  }
  return candidates[1];
}

// Standard input or output, written "-" on the command line.
bool isStandardStream(const std::string& path) {
  return path == "-";
}

// A path as messages show it.
std::string shownPath(const std::string& path) {
  return isStandardStream(path) ? "standard output" : path;
}

// The output must not be the input, nor the picture either of them.
int checkSameFiles(const Run& run) {
  const Options& options = run.options;
  if (!options.inPlace && !run.output.empty() && !isStandardStream(run.output) &&
      !isStandardStream(options.input) && FileSystem::sameFile(run.output, options.input)) {
    return fail(exitBadInput, run.output +
                                  ": is the input file; give --in-place to replace it, or "
                                  "another output file");
  }
  if (options.preview.empty()) return exitSuccess;
  for (const std::string& meshFile : {options.input, run.output}) {
    if (!meshFile.empty() && !isStandardStream(meshFile) &&
        (options.preview == meshFile || FileSystem::sameFile(options.preview, meshFile))) {
      return fail(exitBadInput, options.preview + ": is the " +
                                    (meshFile == options.input ? "input" : "output") +
                                    " file; give --preview a file of its own");
    }
  }
  return exitSuccess;
}

// A file the run will write: checked now, so that nothing is read or
// written for a target that cannot take the result. `*file` is what to write.
int checkTarget(const std::string& path, std::string* file) {
  std::string error;
  switch (OutputTarget::check(path, file, &error)) {
    case OutputTarget::Verdict::writable:
      return exitSuccess;
    case OutputTarget::Verdict::refused:
      return fail(exitBadInput, error);
    case OutputTarget::Verdict::unwritable:
      break;
  }
  return fail(exitFailure, error);
}

// Whether `path` ends in ".png", in any letter case.
bool namesPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

// Every path of the command line, before any work.
int checkPaths(Run& run) {
  const Options& options = run.options;
  int status = checkSameFiles(run);
  if (status != exitSuccess) return status;
  if (options.inPlace && isStandardStream(options.input)) {
    return fail(exitBadInput,
                "--in-place replaces an input file; standard input is none (give -o)");
  }
  if (!run.output.empty() && !isStandardStream(run.output)) {
    status = checkTarget(run.output, &run.outputFile);
    if (status != exitSuccess) return status;
  }
  if (options.preview.empty()) return exitSuccess;
  if (!namesPng(options.preview)) {
    return fail(
        exitBadInput,
        options.preview + ": the preview is a PNG picture; give a file name ending in .png");
  }
  return checkTarget(options.preview, &run.previewFile);
}

// The plug-in, before the work of reading.
int loadModule(Run& run, const char* argv0) {
  const std::string path =
      run.options.modulePath.empty() ? defaultModulePath(argv0) : run.options.modulePath;
  std::string error;
  run.module = standin::Module::load(path, &error);
  return run.module == nullptr ? fail(exitModuleFailure, error) : exitSuccess;
}

// The mesh, and the polygons the user selected.
int readMesh(Run& run, Progress& progress) {
  const StepTimer timer;
  std::string error;
  progress.start("reading " + run.options.input);
  run.document =
      readDocument(run.options.input, &error,
                   [&progress](uint64_t done, uint64_t total) { progress.update(done, total); });
  progress.finish();
  if (run.document == nullptr) return fail(exitBadInput, error);
  run.read = timer.finish();
  run.inputBytes = FileSystem::sizeOf(run.options.input);
  standin::Mesh& mesh = run.document->mesh();
  if (!Selection::apply(mesh, run.options.selectFaces, run.options.selectGroups, &error)) {
    return fail(exitBadInput, error);
  }
  for (const std::string& group : run.options.selectGroups) {
    if (group != "default" && mesh.tags().find(group) == standin::TagTable::none) {
      std::cerr << "autoparts: warning: --select-group " << group
                << ": no face has that part name\n";
    }
  }
  return exitSuccess;
}

// The foreground layers: only the mesh's own, so a list such as
// 1-2000000000 stays cheap.
void chooseLayers(const RangeList& wanted, const standin::Mesh& mesh, standin::Host& host) {
  if (wanted.empty()) return;
  std::vector<int32_t> layers;
  auto consider = [&](int32_t layer) {
    if (layer >= 1 && wanted.contains(static_cast<uint64_t>(layer)) &&
        std::find(layers.begin(), layers.end(), layer) == layers.end()) {
      layers.push_back(layer);
    }
  };
  int32_t last = 0;  // layers come in runs; test each run once
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) {
    if (mesh.pointLayer(point) != last) consider(last = mesh.pointLayer(point));
  }
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.polygonLayer(polygon) != last) consider(last = mesh.polygonLayer(polygon));
  }
  host.setForegroundLayers(layers);
}

// The tags before the run, for the summary.
void keepTagsBefore(Run& run) {
  const standin::Mesh& mesh = run.document->mesh();
  run.tagsBefore.resize(mesh.polygonCount());
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    run.tagsBefore[polygon] = mesh.tagId(polygon);
  }
  run.tableBefore = mesh.tags();
}

// One activation, as the host runs it.
int activate(Run& run, standin::Host& host, Progress& progress) {
  const StepTimer timer;
  const standin::Mesh& mesh = run.document->mesh();
  chooseLayers(run.options.layers, mesh, host);
  std::string error;
  const bool narrowed = !run.options.selectFaces.empty() || !run.options.selectGroups.empty();
  if (narrowed && !Selection::covered(mesh, host, &error)) return fail(exitBadInput, error);
  // The plug-in reports nothing while it runs; on a mesh this large it takes a while.
  progress.start("running the plug-in", mesh.polygonCount() >= largeMesh);
  run.report = host.activate(*run.module);
  progress.finish();
  if (!run.report.committed) {
    return fail(exitFailure, "the plug-in discarded its edit (error " +
                                 std::to_string(run.report.doneError) +
                                 "); nothing was changed or written");
  }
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
  if (!file.open(run.outputFile, run.output, error)) return false;
  if (writeCounted(run, file.stream(), progress, error) && file.commit(error)) return true;
  // A failed write is told by the system's reason, whatever the writer saw.
  if (!file.writeError().empty()) *error = file.writeError();
  return false;
}

int writeOutput(Run& run, Progress& progress) {
  const StepTimer timer;
  if (!run.output.empty()) {
    std::string error;
    progress.start("writing " + shownPath(run.output));
    const bool written = isStandardStream(run.output) ? writeStandardOutput(run, progress, &error)
                                                      : writeFile(run, progress, &error);
    progress.finish();
    if (!written) return fail(exitFailure, error);
  }
  run.write = timer.finish();
  return exitSuccess;
}

// The picture, only when asked for: nothing of it runs otherwise.
int drawPreview(Run& run, const standin::Host& host) {
  const StepTimer timer;
  std::string error;
  if (!run.options.preview.empty() &&
      !preview::PreviewWriter::write(*run.document, host, run.options.previewOptions,
                                     run.previewFile, &error)) {
    return fail(exitFailure, error);
  }
  run.preview = timer.finish();
  return exitSuccess;
}

// What the run did, what was written, and on request how long it took.
void report(const Run& run, const standin::Host& host) {
  const Options& options = run.options;
  const MeshDocument& document = *run.document;
  Summary(document.mesh(), run.tagsBefore, run.tableBefore, host, run.report)
      .print(std::cerr, options.input, document.formatName(), options.parts);
  if (run.output.empty()) {
    std::cerr << "autoparts: nothing written (give -o FILE or --in-place)\n";
  } else {
    std::cerr << "autoparts: written to " << shownPath(run.output) << "\n";
  }
  if (options.timings) {
    std::fprintf(stderr,
                 "autoparts: read %.3f s, run %.3f s, write %.3f s; peak memory %.0f MB after "
                 "reading, %.0f MB after the run, %.0f MB after writing\n",
                 run.read.seconds, run.activation.seconds, run.write.seconds,
                 run.read.peakMegabytes, run.activation.peakMegabytes, run.write.peakMegabytes);
  }
  if (!options.preview.empty()) {
    std::cerr << "autoparts: preview drawn to " << options.preview << "\n";
    if (options.timings) {
      std::fprintf(stderr, "autoparts: preview %.3f s; peak memory %.0f MB after it\n",
                   run.preview.seconds, run.preview.peakMegabytes);
    }
  }
}

// The command line's requests that do no work: help and the version.
bool answeredAtOnce(const Options& options) {
  if (options.help) std::cout << usageText();
  if (!options.help && options.version) std::cout << "autoparts " << AUTOPARTS_VERSION << "\n";
  return options.help || options.version;
}

// The whole call: each step gives exitSuccess to go on, or the status to end with.
int runTool(int argc, char** argv) {
  Run run;
  std::string error;
  if (!parseOptions(argc, argv, &run.options, &error)) {
    return fail(exitBadInput, error + "\nTry 'autoparts --help' for more information.");
  }
  if (answeredAtOnce(run.options)) return exitSuccess;
  run.output = run.options.inPlace ? run.options.input : run.options.output;
  int status = checkPaths(run);
  if (status == exitSuccess) status = loadModule(run, argv[0]);
  Progress progress(FileSystem::standardErrorIsTerminal());
  if (status == exitSuccess) status = readMesh(run, progress);
  if (status != exitSuccess) return status;
  keepTagsBefore(run);
  standin::Host host(run.document->mesh());
  status = activate(run, host, progress);
  if (status == exitSuccess) status = writeOutput(run, progress);
  if (status == exitSuccess) status = drawPreview(run, host);
  if (status == exitSuccess) report(run, host);
  return status;
}

}  // namespace

}  // namespace tool

int main(int argc, char** argv) {
  return tool::runTool(argc, argv);
}
