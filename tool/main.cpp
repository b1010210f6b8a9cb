// autoparts: runs the plug-in on mesh files through the stand-in host.
//
// A call's stages: parse the options, make the plan of every file the call
// writes, load the module, run each input file (run/FileRun.h), write the
// report. Each stage gives exitSuccess to go on, or the status to end with.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "standin/Module.h"
#include "threads/ThreadPool.h"
#include "tool/cli/Options.h"
#include "tool/files/FileStreambuf.h"
#include "tool/files/Paths.h"
#include "tool/files/PendingFiles.h"
#include "tool/process/Console.h"
#include "tool/process/ProcessMemory.h"
#include "tool/process/RunningProgram.h"
#include "tool/process/StandardStreams.h"
#include "tool/run/Batch.h"
#include "tool/run/FileRun.h"
#include "tool/run/Messages.h"
#include "tool/run/OutputPlan.h"
#include "tool/run/ReportFile.h"

namespace tool {

namespace {

// The module that came with this program: next to it, where an installed
// tool has it (lib/autoparts/ beside bin/), or where the build puts it.
std::string defaultModulePath(const char* argv0) {
  const std::string program = RunningProgram::path(argv0);
  const size_t nameStart = Paths::nameStart(program);
  const std::string folder = nameStart == 0 ? "." : program.substr(0, nameStart - 1);
  const std::string candidates[] = {folder + "/" + AUTOPARTS_MODULE_FILE,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_INSTALLED_TOOL,
                                    folder + "/" + AUTOPARTS_MODULE_FROM_TOOL};
  for (const std::string& candidate : candidates) {
    if (Paths::readable(candidate)) return candidate;
  }
  return candidates[2];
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

// Every input on its own, `jobs` at once; a failure of one does not stop
// the others. Each entry of `entries` is its file's part of --report.
int runFiles(const Options& options, const OutputPlan& plan, const standin::Module& module,
             std::ostream& out, std::vector<std::string>* entries) {
  entries->assign(options.inputs.size(), {});
  // The call's threads, started once for every file.
  threads::ThreadPool pool(FileRun::poolWorkersOf(options));
  Batch batch(pool, options.jobs, std::cerr, out, [&options](size_t index) {
    return forStandardError(shownInput(options.inputs[index]));
  });
  return batch.run(options.inputs.size(),
                   [&](size_t index, std::ostream& messages, std::ostream& data) {
                     FileRun file(options, plan, module, index, messages, data, pool);
                     Outcome<std::string> ran = file.run();
                     if (ran) {
                       (*entries)[index] = std::move(*ran);
                       return int{exitSuccess};
                     }
                     (*entries)[index] = FileRun::failedEntry(options, index, ran.failure());
                     return fail(messages, ran.failure());
                   });
}

// The whole call. Listings, help and the report go to `out`, standard output.
int runCall(int argc, char** argv, std::ostream& out, const FileStreambuf& outBuffer) {
  Outcome<Options> parsed = parseOptions(argc, argv);
  if (!parsed) {
    return fail(parsed.failure().status,
                parsed.failure().message + "\nTry 'autoparts --help' for more information.");
  }
  const Options& options = *parsed;
  if (answeredAtOnce(options, out)) return finishStandardOutput(exitSuccess, out, outBuffer, false);
  std::cerr << FileRun::loweredThreadsWarning(options);
  Outcome<OutputPlan> planned = OutputPlan::make(options);
  if (!planned) return fail(std::cerr, planned.failure());
  OutputPlan& plan = *planned;
  std::unique_ptr<standin::Module> module;
  int status = loadModule(options, argv[0], &module);
  if (status != exitSuccess) return status;
  const Outcome<void> folders = plan.makeFolders();
  if (!folders) return fail(std::cerr, folders.failure());
  std::vector<std::string> entries;
  status = runFiles(options, plan, *module, out, &entries);
  if (!options.report.empty()) {
    const Outcome<void> report = ReportFile::write(options, plan.report(), entries, out, outBuffer);
    if (!report) status = std::max(status, fail(std::cerr, report.failure()));
  }
  return finishStandardOutput(status, out, outBuffer, options.report == "-");
}

// The call with the process set up around it: a closed standard stream
// held, SIGXFSZ ignored from the start (so that standard output past a
// file-size limit fails as a file does), and standard output written
// through a buffer that keeps the reason of a failed write. Standard error
// flushes it before each message, so that the two keep their order.
// Standard input and output are bytes from the start (on Windows not text
// mode, which would turn each LF of a report, a listing or a mesh into CR LF).
int runTool(int argc, char** argv) {
  StandardStreams::holdClosed();
  StandardStreams::makeBinary();
  PendingFiles::installHandlers();
  // The threads that read and build a file free what they allocated for it.
  ProcessMemory::shareOneArena();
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
// Windows starts the tool at wmain, whose wide arguments keep every
// character of a file name; the tool goes on in UTF-8 from there.
#if defined(_WIN32)
int wmain(int argc, wchar_t** wideArgv) {
#else
int main(int argc, char** argv) {
#endif
  try {
#if defined(_WIN32)
    std::vector<std::string> arguments = tool::Console::utf8Arguments(argc, wideArgv);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    tool::Console::showUtf8();
    return tool::runTool(argc, argv.data());
#else
    return tool::runTool(argc, argv);
#endif
  } catch (const std::bad_alloc&) {
    std::fputs(
        "autoparts: out of memory: the system gives no more; the files not yet done were "
        "not run, and no report was written\n",
        stderr);
    return tool::exitFailure;
  }
}
