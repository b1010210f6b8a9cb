// Report: what a run found, as JSON or CSV for scripts (--report).
//
// Version 2 of the report, documented key by key in docs/tool.md ("Reports").
// JSON gives one object per input file:
//   {"version": 2, "input": "model.obj", "format": "OBJ", "output": "out.obj" or null,
//    "status": 0, "message": null, "partCount": 1,
//    "points": 8, "polygons": 3, "selected": 3,
//    "coincidentPoints": 0, "partsIfWelded": 1,
//    "parts": [{"number": 1, "name": "AutoPart00001" or null, "polygons": 3,
//               "selected": 3, "points": 8,
//               "bbox": {"min": [x, y, z], "max": [x, y, z]} or null,
//               "layer": 1, "area": 2.5, "centroid": [x, y, z] or null,
//               "names": [{"name": "lid", "polygons": 1}, ...], "unnamed": 0}, ...],
//    "userNames": [{"name": "lid", "polygons": 1, "parts": 1}, ...]}
// and for a file that failed {"version": 2, "input": ..., "status": 2,
// "message": "..."}; a call with several inputs gives a JSON array of them,
// in the order given.
// Parts come in part order, one per part number in use. Texts are the
// file's bytes; bytes that are not UTF-8 are given as the characters
// U+0080..U+00FF of the same value. Numbers are written in plain digits,
// never with an exponent (500000, 0.00001): coordinates as the shortest decimals that read
// back to the same double, areas and centroids as the shortest within the
// spread the positions' rounding gives them.
//
// CSV gives a header and a row per part of every input, and a row for a
// file that failed (its part fields empty):
//   input,number,name,polygons,selected,points,min_x,min_y,min_z,max_x,max_y,max_z,
//   layer,area,centroid_x,centroid_y,centroid_z,names,unnamed,status,message,version
// with an empty name for none, empty coordinates for a part without a box
// or centroid, and the names as NAME:POLYGONS;NAME:POLYGONS... (a ';' or
// '\' in a name preceded by '\').
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/results/ReportFormat.h"
#include "tool/results/RunResult.h"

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

// One input file that failed, as the report tells it.
struct ReportFailure {
  std::string input;    // as given on the command line
  int status = 0;       // the file's exit status, above 0
  std::string message;  // what was told, without the tool's name
};

class Report {
 public:
  // The schema's version, the first field of every entry (older reports had none).
  static constexpr int version = 2;

  explicit Report(ReportFormat format) : format_(format) {}

  // The text for one input file: a JSON object, or its CSV rows.
  std::string entry(const ReportEntry& entry, const RunResult& result) const;
  // The same for a file that failed: a JSON object or a CSV row.
  std::string entry(const ReportFailure& failure) const;
  // The whole report from the texts of entry(), in input order (empty
  // texts, of files that were not run, are left out); `several`: the call
  // had more than one input (JSON: an array of the objects; one input
  // without a text gives null). CSV always has its header row.
  std::string document(const std::vector<std::string>& entries, bool several) const;

 private:
  std::string json(const ReportEntry& entry, const RunResult& result) const;
  std::string csv(const ReportEntry& entry, const RunResult& result) const;
  static std::string jsonPart(const RunResult::Part& part, const RunResult::Measures& measures,
                              const RunResult& result);
  static std::string csvPart(const RunResult::Part& part, const RunResult::Measures& measures,
                             const RunResult& result);

  ReportFormat format_;  // fixed for the report's life
};

}  // namespace tool
