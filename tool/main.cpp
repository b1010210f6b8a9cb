// autoparts: runs the plug-in on a mesh file through the stand-in host.
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Module.h"
#include "tool/AtomicOutput.h"
#include "tool/FormatRegistry.h"
#include "tool/Options.h"
#include "tool/Progress.h"
#include "tool/ProgressStreambuf.h"
#include "tool/Selection.h"
#include "tool/Summary.h"
#include "tool/preview/PreviewWriter.h"

namespace {

int fail(int status, const std::string& message) {
  std::cerr << "autoparts: " << message << "\n";
  return status;
}

// The module built beside this program: next to it, or where the build puts it.
std::string defaultModulePath(const char* argv0) {
  std::string self;
#if defined(_WIN32)
  // Windows names the running program through its module handle.
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (length > 0 && length < sizeof buffer) {
    self.assign(buffer, length);
  } else if (argv0 != nullptr) {
    self = argv0;
  }
  const size_t slash = self.find_last_of("/\\");
#else
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    self.assign(buffer, static_cast<size_t>(length));
  } else if (argv0 != nullptr) {
    self = argv0;
  }
  const size_t slash = self.rfind('/');
#endif
  const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  const std::string candidates[] = {folder + "/" + AUTOPARTS_MODULE_FILE,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_TOOL};
  for (const std::string& candidate : candidates) {
    if (::access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return candidates[1];
}

using Clock = std::chrono::steady_clock;

// The most memory the process has held so far, in megabytes (0 where unknown).
double peakMegabytes() {
#if defined(_WIN32)
  return 0;
#else
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

#if defined(_WIN32)
// Windows' stat has no inode numbers; a file is known by its volume and index.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, info) != 0;
  CloseHandle(file);
  return known;
}

bool sameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return fileIdentity(a, &first) && fileIdentity(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}
#else
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The command line.
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, &options, &error)) {
    return fail(exitBadInput, error + "\nTry 'autoparts --help' for more information.");
  }
  if (options.help) {
    std::cout << usageText();
    return exitSuccess;
  }
  if (options.version) {
    std::cout << "autoparts " << AUTOPARTS_VERSION << "\n";
    return exitSuccess;
  }
  std::string output = options.inPlace ? options.input : options.output;
  if (!options.inPlace && !output.empty() && sameFile(output, options.input)) {
    return fail(exitBadInput, output +
                                  ": is the input file; give --in-place to replace it, or "
                                  "another output file");
  }
  // The picture must not overwrite the mesh it is a picture of.
  if (!options.preview.empty()) {
    for (const std::string& meshFile : {options.input, output}) {
      if (!meshFile.empty() &&
          (options.preview == meshFile || sameFile(options.preview, meshFile))) {
        return fail(exitBadInput, options.preview + ": is the " +
                                      (meshFile == options.input ? "input" : "output") +
                                      " file; give --preview a file of its own");
      }
    }
  }

  // The plug-in, before the work of reading.
  const std::string modulePath =
      options.modulePath.empty() ? defaultModulePath(argv[0]) : options.modulePath;
  std::unique_ptr<standin::Module> module = standin::Module::load(modulePath, &error);
  if (module == nullptr) return fail(exitModuleFailure, error);

  // The mesh.
  Progress progress(::isatty(STDERR_FILENO) != 0);
  Clock::time_point step = Clock::now();
  progress.start("reading " + options.input);
  std::unique_ptr<MeshDocument> document =
      readDocument(options.input, &error,
                   [&progress](uint64_t done, uint64_t total) { progress.update(done, total); });
  progress.finish();
  if (document == nullptr) return fail(exitBadInput, error);
  const double readSeconds = secondsSince(step);
  const double readPeak = peakMegabytes();
  struct stat inputStatus {};
  const uint64_t inputBytes = ::stat(options.input.c_str(), &inputStatus) == 0
                                  ? static_cast<uint64_t>(inputStatus.st_size)
                                  : 0;
  standin::Mesh& mesh = document->mesh();
  if (!Selection::apply(mesh, options.selectFaces, options.selectGroups, &error)) {
    return fail(exitBadInput, error);
  }
  for (const std::string& group : options.selectGroups) {
    if (group != "default" && mesh.tags().find(group) == standin::TagTable::none) {
      std::cerr << "autoparts: warning: --select-group " << group
                << ": no face has that part name\n";
    }
  }

  // One activation, as the host runs it.
  step = Clock::now();
  const std::vector<int32_t> tagsBefore = [&mesh] {
    std::vector<int32_t> ids(mesh.polygonCount());
    for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
      ids[polygon] = mesh.tagId(polygon);
    }
    return ids;
  }();
  const standin::TagTable tableBefore = mesh.tags();
  standin::Host host(mesh);
  if (!options.layers.empty()) {
    // Only the mesh's own layers: a list such as 1-2000000000 stays cheap.
    std::vector<int32_t> layers;
    auto consider = [&](int32_t layer) {
      if (layer >= 1 && options.layers.contains(static_cast<uint64_t>(layer)) &&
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
  // The plug-in reports nothing while it runs; on a mesh this large it takes a while.
  constexpr uint32_t largeMesh = 1000000;
  progress.start("running the plug-in", mesh.polygonCount() >= largeMesh);
  const standin::ActivationReport report = host.activate(*module);
  progress.finish();
  if (!report.committed) {
    return fail(exitFailure, "the plug-in discarded its edit (error " +
                                 std::to_string(report.doneError) +
                                 "); nothing was changed or written");
  }

  const double runSeconds = secondsSince(step);
  const double runPeak = peakMegabytes();

  // The result, whole or not at all.
  step = Clock::now();
  if (!output.empty()) {
    AtomicOutput file;
    progress.start("writing " + output);
    bool written = file.open(output, &error);
    if (written) {
      // The writer's bytes pass through a counter on their way to the file.
      ProgressStreambuf counter(file.stream().rdbuf(), &progress, inputBytes);
      std::ostream counted(&counter);
      written = document->write(counted, &error) && counted.flush() && file.commit(&error);
    }
    progress.finish();
    if (!written) return fail(exitFailure, error);
  }
  const double writeSeconds = secondsSince(step);
  const double writePeak = peakMegabytes();
  // The picture, only when asked for: nothing of it runs otherwise.
  step = Clock::now();
  if (!options.preview.empty() &&
      !preview::PreviewWriter::write(*document, host, options.previewOptions, options.preview,
                                     &error)) {
    return fail(exitFailure, error);
  }
  const double previewSeconds = secondsSince(step);
  const double previewPeak = peakMegabytes();
  Summary(mesh, tagsBefore, tableBefore, host, report)
      .print(std::cerr, options.input, document->formatName(), options.parts);
  if (output.empty()) {
    std::cerr << "autoparts: nothing written (give -o FILE or --in-place)\n";
  } else {
    std::cerr << "autoparts: written to " << output << "\n";
  }
  if (options.timings) {
    std::fprintf(stderr,
                 "autoparts: read %.3f s, run %.3f s, write %.3f s; peak memory %.0f MB after "
                 "reading, %.0f MB after the run, %.0f MB after writing\n",
                 readSeconds, runSeconds, writeSeconds, readPeak, runPeak, writePeak);
  }
  if (!options.preview.empty()) {
    std::cerr << "autoparts: preview drawn to " << options.preview << "\n";
    if (options.timings) {
      std::fprintf(stderr, "autoparts: preview %.3f s; peak memory %.0f MB after it\n",
                   previewSeconds, previewPeak);
    }
  }
  return exitSuccess;
}
