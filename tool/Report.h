// Report: what a run found, as JSON or CSV for scripts (--report).
//
// JSON gives one object per input file:
//   {"input": "model.obj", "format": "OBJ", "output": "out.obj" or null,
//    "points": 8, "polygons": 3, "selected": 3,
//    "coincidentPoints": 0, "partsIfWelded": 1,
//    "parts": [{"number": 1, "name": "AutoPart00001" or null, "polygons": 3,
//               "selected": 3, "points": 8,
//               "bbox": {"min": [x, y, z], "max": [x, y, z]} or null}, ...],
//    "userNames": [{"name": "lid", "polygons": 1, "parts": 1}, ...]}
// and a call with several inputs a JSON array of them, in the order given.
// Parts come in part order, one per part number in use. Texts are the
// file's bytes; bytes that are not UTF-8 are given as the characters
// U+0080..U+00FF of the same value. Coordinates are the shortest decimals
// that read back to the same single-precision numbers.
//
// CSV gives a header and a row per part of every input:
//   input,number,name,polygons,selected,points,min_x,min_y,min_z,max_x,max_y,max_z
// with an empty name for none and empty coordinates for a part without a box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/ReportFormat.h"
#include "tool/RunResult.h"

namespace tool {

// One input file's run, as the report tells it.
struct ReportEntry {
  std::string input;                  // as given on the command line
  std::string format;                 // "OBJ", "LWO2"
  std::optional<std::string> output;  // the file written, if any
  uint32_t points = 0;
  uint32_t polygons = 0;
  uint32_t selected = 0;  // selected polygons on the foreground layers: those the run could name
  uint64_t coincidentPoints = 0;  // as WeldingHint counts them
  uint64_t partsIfWelded = 0;
};

class Report {
 public:
  explicit Report(ReportFormat format) : format_(format) {}

  // The text for one input file: a JSON object, or its CSV rows.
  std::string entry(const ReportEntry& entry, const RunResult& result) const;
  // The whole report from the texts of entry(), in input order (empty
  // texts, of files that failed, are left out); `several`: the call had
  // more than one input (JSON: an array of the objects; one input that
  // failed gives null).
  std::string document(const std::vector<std::string>& entries, bool several) const;

 private:
  std::string json(const ReportEntry& entry, const RunResult& result) const;
  std::string csv(const ReportEntry& entry, const RunResult& result) const;

  ReportFormat format_;  // fixed for the report's life
};

}  // namespace tool
