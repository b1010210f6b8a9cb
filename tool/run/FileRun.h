// FileRun: one input file's run, from reading it to its summary.
//
// The stages, each a step that gives exitSuccess to go on or the status
// the run ends with:
//   1. read the mesh (formats/) and mark the polygons the options select;
//      with --weld, merge the points that lie together for the run;
//   2. build the stand-in host's records and run one activation of the
//      module on the chosen layers;
//   3. make the run's result (results/) from the host's buffers and the
//      mesh, its figures of the file's own points (not the merged ones),
//      the points' positions read at most once;
//   4. check the parts for welding and make the file's entry of --report;
//   5. draw the preview (preview/), write each part as a file of its own
//      (--split, PartSplit), write the result (files/), and print the
//      summary, the listings and the figures of --timings.
// A target the output plan found unwritable ends the run before any work.
// A run touches only its own document, host and streams, so the batch runs
// several at once; memory that runs out is this file's failure alone.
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
#include "tool/files/FileIdentity.h"
#include "tool/formats/MeshDocument.h"
#include "tool/results/RunResult.h"
#include "tool/results/RunResultFactory.h"
#include "tool/results/WeldingHint.h"
#include "tool/run/OutputPlan.h"
#include "tool/run/StepTimer.h"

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
  FileRun(const Options& options, const OutputPlan& plan, const standin::Module& module,
          size_t index, std::ostream& messages, std::ostream& data, threads::ThreadPool& pool);

  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;

  // Runs the file once and gives its exit status. Memory that runs out is
  // status 1 with a message naming the file, after what was read is let go.
  int run();

  // This file's entry of --report once run() is over: what it found, or
  // the status and message it failed with; empty without --report. Taken once.
  std::string takeReportEntry();

  // The threads one file's reading, records and writing may use: as asked
  // but no more than the cores available (threads beyond them only wait for
  // each other), or those cores shared among the files run at once.
  static unsigned threadsOf(const Options& options);
  // The workers of the call's pool: beside the calling thread, one for each
  // other file run at once and, when a file has several threads, as many
  // as it has for each file (the threads beyond its first, and one for the
  // task its reading or writing runs beside them).
  static unsigned poolWorkersOf(const Options& options);
  // Says so on standard error when --threads asks for more than threadsOf gives.
  static void warnOfLoweredThreads(const Options& options);

 private:
  int runSteps();
  int readMesh(Progress& progress);
  int checkOutputFormat() const;
  void keepTagsBefore();
  int weldPoints();
  int holdPositions();
  void unweldPoints();
  int activate(standin::Host& host, Progress& progress);
  int noPolygonOnLayers() const;
  bool tagsChanged() const;
  int outOfMemory() const;
  int discardedEdit() const;
  bool positionsWanted() const;
  bool looksUnwelded() const;
  int collectResult(const standin::Host& host);
  std::string reportEntry(const WeldingHint& hint) const;
  void checkParts();
  int drawPreview();
  int splitParts(Progress& progress);
  bool writeCounted(std::ostream& out, Progress& progress, std::string* error) const;
  bool writeStandardOutput(Progress& progress, std::string* error) const;
  bool writeFile(Progress& progress, std::string* error) const;
  int writeOutput(Progress& progress);
  std::string timingsLine() const;
  void warnIfUnwritable() const;
  bool writePicture(std::string* error) const;  // the picture; false with `*error` set
  // The files a rename of this run must not replace: `planned` and the
  // input as it was opened, which a swap after the plan may have made another.
  std::vector<FileIdentity> keptOff(const std::vector<FileIdentity>& planned) const;
  void summarise() const;
  int fail(int status, const std::string& message) const;

  const Options& options_;                 // the call's options
  const std::string input_;                // the mesh file to read ("-": standard input)
  std::string output_;                     // the file to write ("-": standard output); empty: none
  const OutputPlan::Target& target_;       // the result's file, as planned
  const OutputPlan::Target& picture_;      // the same for --preview
  const OutputPlan::Target& splitFolder_;  // the folder of --split; path empty: none
  const std::vector<FileIdentity>& guarded_;  // the call's files no part may replace
  size_t partsWritten_ = 0;                   // --split: the parts' files written
  const standin::Module& module_;             // the loaded plug-in, shared by every file
  std::ostream& messages_;                    // where this file's messages go
  std::ostream& data_;                        // where this file's listings go
  threads::ThreadPool& pool_;                 // the call's workers, shared by every file
  std::unique_ptr<MeshDocument> document_;    // the mesh file; set once read
  uint64_t inputBytes_ = 0;                   // the input's size (progress, keeping positions)
  RunResultFactory::TagsBefore before_;       // each polygon's tag before the run; moved to result_
  standin::ActivationReport report_;          // what the activation did
  bool changed_ = false;                      // the run changed some polygon's part name
  std::unique_ptr<RunResult> result_;         // what the run found; set once the run is over
  std::string reportEntry_;                   // this file's part of --report; empty: none
  std::string weldingWarning_;                // the welding hint's lines; empty: none
  int status_ = exitSuccess;                  // what run() gave
  mutable std::string failure_;  // the message of the error the run ended with; empty: none
  std::optional<std::vector<double>> positions_;  // held for the run when wanted; moved to result_
  bool weldingChecked_ = false;                   // checkParts ran the welding check
  std::vector<uint32_t> ownCorners_;  // --weld: the file's corners while the mesh's are merged
  std::string weldLine_;              // --weld: what the merge did, for the summary
  double weldDistance_ = 0;  // --weld: the distance merged by (a share of the box worked out)
  StepFigures read_, weld_, records_, activation_, write_, check_, preview_;  // for --timings
};

}  // namespace tool
