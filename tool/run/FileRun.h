// FileRun: one input file's run, from reading it to its summary.
//
// The run is a pipeline of values, each stage a step that gives its value
// or the failure the run ends with:
//   1. read the document (formats/), the points' positions kept as it is
//      read when the call needs them (decided from the options and the
//      input's size), and mark the polygons the options select;
//   2. with --weld, work out the merged corners the run sees instead of
//      the file's own;
//   3. build the stand-in host's records on the chosen layers and run one
//      activation of the module (the merged corners in the mesh for it
//      alone);
//   4. make the run's result (results/) from the host's buffers and the
//      mesh: the part numbers, the tags after the run, the positions (read
//      at most once); check the parts for welding and make the file's
//      entry of --report;
//   5. draw the preview (preview/), write each part as a file of its own
//      (--split, PartSplit), write the result (files/), and print the
//      summary, the listings and the figures of --timings.
// The run only sequences the stages; a failure is returned, not printed:
// the batch's caller prints it. A target the output plan found unwritable
// ends the run before any work. A run touches only its own document, host
// and streams, so the batch runs several at once; memory that runs out is
// this file's failure alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Module.h"
#include "tool/cli/Options.h"
#include "tool/files/Disk.h"
#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/formats/MeshDocument.h"
#include "tool/results/RunResult.h"
#include "tool/results/RunResultFactory.h"
#include "tool/run/OutputPlan.h"
#include "tool/run/Timings.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class Progress;

class FileRun {
 public:
  // The run of input `index` of `options` (which parseOptions accepted),
  // writing where `plan` (made from them) says, with `module` loaded; its
  // messages go to `messages`, its listings to `data`. Each must outlive
  // the run. Its reading, records and writing run on `pool`, the call's.
  // The input is opened on `disk` (a MemoryDisk in tests), which outlives
  // the run; null: the system's.
  FileRun(const Options& options, const OutputPlan& plan, const standin::Module& module,
          size_t index, std::ostream& messages, std::ostream& data, threads::ThreadPool& pool,
          Disk* disk = nullptr);

  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;

  // Runs the file once. Its value is the file's entry of --report (empty
  // without --report); a failure is what the file ended with, for the
  // caller to print (failedEntry gives its entry). Memory that runs out is
  // a failure of status 1 naming the file, once what was read is let go.
  Outcome<std::string> run();

  // The entry of --report of input `index` of `options`, which failed with
  // `failure`; empty without --report.
  static std::string failedEntry(const Options& options, size_t index, const Failure& failure);

  // The threads one file's reading, records and writing may use: as asked
  // but no more than the cores available (threads beyond them only wait for
  // each other), or those cores shared among the files run at once.
  static unsigned threadsOf(const Options& options);
  // The workers of the call's pool: beside the calling thread, one for each
  // other file run at once and, when a file has several threads, as many
  // as it has for each file (the threads beyond its first, and one for the
  // task its reading or writing runs beside them).
  static unsigned poolWorkersOf(const Options& options);
  // The warning when --threads asks for more than threadsOf gives, as a
  // line for standard error; empty when it does not.
  static std::string loweredThreadsWarning(const Options& options);

 private:
  // Three coordinates per point; none when the run needs none.
  using Positions = std::optional<std::vector<double>>;
  // --weld: the corners the run sees, each point merged into the one it joins.
  struct Weld {
    std::vector<uint32_t> corners;  // one per polygon corner, as Mesh::swapPolygonPoints
                                    // takes; empty once the activation is over
    double distance = 0;            // the distance merged by (a share of the box worked out)
    std::string line;               // what the merge did, for the summary
  };
  // What the activation left: the host, whose buffers hold the part numbers.
  struct Activation {
    std::unique_ptr<standin::Host> host;  // never null
    standin::ActivationReport report;     // committed
  };
  // What checking the parts found, for the summary and the report.
  struct Checked {
    std::string warning;      // the welding hint's lines; empty: none
    std::string reportEntry;  // this file's part of --report; empty: none
  };

  Outcome<std::string> runStages();
  Outcome<std::unique_ptr<MeshDocument>> readMesh(uint64_t inputBytes, Progress& progress,
                                                  Timings& timings) const;
  Outcome<void> checkOutputFormat(const MeshDocument& document) const;
  Outcome<void> select(standin::Mesh& mesh) const;
  bool positionsWanted(uint64_t inputBytes) const;
  Outcome<std::optional<Weld>> weldPoints(const MeshDocument& document,
                                          const Positions& positions) const;
  Outcome<Activation> runPlugin(MeshDocument& document, const Positions& positions,
                                std::optional<Weld>& weld, Timings& timings,
                                Progress& progress) const;
  Outcome<standin::ActivationReport> activate(MeshDocument& document, standin::Host& host,
                                              Progress& progress) const;
  Outcome<RunResult> collectResult(MeshDocument& document, const Activation& activation,
                                   RunResultFactory::TagsBefore before, Positions positions) const;
  Checked checkParts(const MeshDocument& document, const RunResult& result,
                     const std::optional<Weld>& weld, const std::string& output) const;
  Outcome<void> drawPreview(const MeshDocument& document, const RunResult& result) const;
  Outcome<size_t> splitParts(const MeshDocument& document, const RunResult& result,
                             Progress& progress) const;
  // The writing steps; `inputBytes` is what the progress display counts to.
  Outcome<void> writeOutput(MeshDocument& document, const std::string& output, uint64_t inputBytes,
                            Progress& progress) const;
  // `shown` names the output in messages.
  static Outcome<void> writeCounted(const MeshDocument& document, std::ostream& out,
                                    const std::string& shown, uint64_t inputBytes,
                                    Progress& progress);
  static Outcome<void> writeStandardOutput(const MeshDocument& document, uint64_t inputBytes,
                                           Progress& progress);
  Outcome<void> writeFile(MeshDocument& document, const std::string& output, uint64_t inputBytes,
                          Progress& progress) const;
  // The files a rename of this run must not replace: `planned` and the
  // input as it was opened, which a swap after the plan may have made another.
  static std::vector<FileIdentity> keptOff(const MeshDocument& document,
                                           const std::vector<FileIdentity>& planned);
  void warnIfUnwritable(const MeshDocument& document) const;
  Outcome<void> summariseWritten(const MeshDocument& document, const RunResult& result,
                                 const std::string& output, const std::string& told,
                                 size_t partsWritten, const Timings& timings) const;
  void summarise(const MeshDocument& document, const RunResult& result, const std::string& output,
                 const std::string& told, size_t partsWritten, const Timings& timings) const;
  void printWhereWritten(const MeshDocument& document, const RunResult& result,
                         const std::string& output, size_t partsWritten) const;

  const Options& options_;                    // the call's options
  const std::string input_;                   // the mesh file to read ("-": standard input)
  const OutputPlan::Target& target_;          // the result's file, as planned
  const OutputPlan::Target& picture_;         // the same for --preview
  const OutputPlan::Target& splitFolder_;     // the folder of --split; path empty: none
  const std::vector<FileIdentity>& guarded_;  // the call's files no part may replace
  const standin::Module& module_;             // the loaded plug-in, shared by every file
  std::ostream& messages_;                    // where this file's messages go
  std::ostream& data_;                        // where this file's listings go
  threads::ThreadPool& pool_;                 // the call's workers, shared by every file
  Disk* disk_;                                // where the input is opened; null: the system's
};

}  // namespace tool
