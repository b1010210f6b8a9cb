// PartSplit: each part of one input's run written as an OBJ file of its own
// (--split DIR), into the folder the output plan gave that input.
//
// A part's file is named after the part: the name most of its polygons
// carry after the run (the user's, or the automatic AutoPartNNNNN; of
// names on as many polygons, the first used), or "part" and its five-digit
// number when none of its polygons has one. The name is made fit for a file
// on every system (PortableFileName) and ".obj" added; a name that another
// part of the input took already, in any letter case (ASCII letters, and on
// Windows every letter the system folds: Paths::caseFolded), gets
// "-2", "-3", ... before its extension, in part order. ObjPartWriter writes each file.
//
// Before anything is written every part's target is checked as a file to
// write (OutputTarget), and refused when it is, through a link, one of the
// call's other files (OutputPlan::guarded) or another part's; then the
// folder is made when missing and the files are written one after the
// other through the folder held open (OutputFolder: from the plan on when
// it was there), each whole or not at all (AtomicOutput), never renamed
// over a file of the call. A failure stops the
// split: the parts written before it stay, whole, and the message says how
// many there are. A part whose file turns out to be one written before (a
// name the file system takes for another's) stops the split instead of
// replacing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/OutputFolder.h"
#include "tool/files/Paths.h"
#include "tool/formats/MeshDocument.h"
#include "tool/results/RunResult.h"
#include "tool/run/OutputPlan.h"

namespace tool {

class ObjPartWriter;
class Progress;

class PartSplit {
 public:
  // The parts of `result`, a run of `document`'s mesh (its corners the
  // file's own) read from the file `input`, into the folder `folder` (as
  // planned, writable), never over a file of `guarded`. Each must outlive
  // the split.
  PartSplit(const RunResult& result, const MeshDocument& document, const std::string& input,
            const OutputPlan::Target& folder, const std::vector<FileIdentity>& guarded)
      : result_(result), document_(document), input_(input), folder_(folder), guarded_(guarded) {}

  // Writes every part's file, the points at `positions` where the format
  // needs them (three per point; null: read from the document). A failure
  // when a target is refused (status 2, nothing written), the document
  // cannot give the parts (status 2), or a file cannot be written (status
  // 1: the parts before it stay, and the message says how many).
  Outcome<void> write(const std::vector<double>* positions, Progress& progress);
  // The files written, in part order.
  const std::vector<std::string>& written() const { return written_; }

  // The name `part` of `result` is written under, before it is made fit.
  static std::string partName(const RunResult& result, const RunResult::Part& part);
  // The file names for parts named `names`, in order: each fit, with
  // ".obj", and unique in any letter case the system ignores.
  static std::vector<std::string> fileNames(const std::vector<std::string>& names);

 private:
  // Every part's polygons, in file order: part k's are
  // polygons[starts[k], starts[k + 1]).
  void gatherPolygons(std::vector<uint32_t>* starts, std::vector<uint32_t>* polygons) const;
  // Each target of `paths` as a file to write, into files_; a failure,
  // nothing written, when one cannot be.
  Outcome<void> checkTargets(const std::vector<std::string>& paths);
  // Writes the `count` polygons at `polygons` as part `part`'s file, `name`
  // in the folder, `shown` in messages, unless the system takes its name for one of the
  // files written before (`*identities`, to which it is added). A failure
  // (status 1), nothing of it left, on any fault.
  Outcome<void> writePart(ObjPartWriter& writer, const uint32_t* polygons, size_t count,
                          size_t part, const std::string& name, const std::string& shown,
                          std::vector<FileIdentity>* identities);
  // The path from the parts' folder to the input's, ending in '/', that
  // the input's relative library names need there; empty where the folders
  // are one or have no relative path between them (two drives).
  std::string libraryFolder() const;
  // The message of a failure after `done` of `total` parts were written.
  std::string stopped(const std::string& reason, size_t done, size_t total) const;

  const RunResult& result_;                   // the parts
  const MeshDocument& document_;              // their file
  const std::string& input_;                  // the input's path
  const OutputPlan::Target& folder_;          // where their files go
  const std::vector<FileIdentity>& guarded_;  // files no part may replace
  std::shared_ptr<const OutputFolder> held_;  // the folder, open while the files are written
  std::vector<std::string> files_;            // per part, the file to create or replace
  std::vector<std::string> written_;          // the paths written so far
};

}  // namespace tool
