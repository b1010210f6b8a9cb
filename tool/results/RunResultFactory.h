// RunResultFactory: makes a RunResult from a finished activation.
//
// The part numbers come from outside the tool: a module given with
// --module may leave anything in the polygon buffers. The plug-in numbers
// the polygons a scan covers from 1 upwards, one number per connected part,
// so a covered polygon's number lies between 1 and the number of covered
// polygons. Any other number (0, 0xFFFFFFFF, ...) is the module's fault:
// the factory refuses it, naming the polygon and the number, and makes no
// result, rather than counting or allocating by it. Uncovered polygons have
// no part, whatever their buffers hold.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/CallRecorder.h"
#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/TagTable.h"
#include "tool/files/Failure.h"
#include "tool/results/RunResult.h"

namespace tool {

class RunResultFactory {
 public:
  // The mesh's tags before the run: per polygon an id of `table`, or none.
  struct TagsBefore {
    std::vector<int32_t> ids;  // one per polygon; empty: no polygon had a tag
    standin::TagTable table;
  };
  // The result of the committed activation `report` that `host` ran on
  // `mesh` (neither of which the result keeps: it copies the tags after
  // the run). `positions` holds three coordinates per point when the call
  // read them: then each point's part, and with `measure` each part's box,
  // area and centroid (which only the report prints). A failure (status 1)
  // when the module left a part number no run gives; its message names
  // the polygon and the number, not the file.
  static Outcome<RunResult> create(const standin::Mesh& mesh, const standin::Host& host,
                                   const standin::ActivationReport& report, TagsBefore before,
                                   std::optional<std::vector<double>> positions, bool measure);

  // The result of `parts` (one per polygon of `mesh`; 0: not covered, else
  // at most the polygon count), as the activation's buffers would give it:
  // for pictures and tests of a mesh without a host. `before` empty: the
  // tags before were those of now.
  static RunResult fromPartNumbers(const standin::Mesh& mesh, std::vector<uint32_t> parts,
                                   std::optional<std::vector<double>> positions = std::nullopt,
                                   std::optional<TagsBefore> before = std::nullopt);

 private:
  // The steps, in order: part numbers read and checked, the parts (with
  // `*row`, part number -> index in the result's parts), then each part's
  // names, the names (whose parts are counted from those of the parts), the
  // run's counts, and with positions the points and boxes, then the areas
  // and centroids.
  static Outcome<void> readParts(const standin::Mesh& mesh, const standin::Host& host,
                                 const standin::ActivationReport& report, RunResult* result);
  // The mesh's point count and its tags after the run, copied.
  static void keepTagsAfter(const standin::Mesh& mesh, RunResult* result);
  static void countParts(const standin::Mesh& mesh, RunResult* result, std::vector<uint32_t>* row);
  static void finish(const standin::Mesh& mesh, RunResult* result, const std::vector<uint32_t>& row,
                     std::optional<std::vector<double>> positions, bool measure);
  static void countNames(RunResult* result);
  static void countPartNames(RunResult* result, const std::vector<uint32_t>& row);
  static void countRun(RunResult* result);
  static void countPoints(const standin::Mesh& mesh, RunResult* result,
                          const std::vector<uint32_t>& row, bool box);
  static void measureAreas(const standin::Mesh& mesh, RunResult* result,
                           const std::vector<uint32_t>& row);
};

}  // namespace tool
