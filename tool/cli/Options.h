// Options: the autoparts command line, parsed in one place.
//
// Options holds what the command line asks for; each option's spellings,
// value, repeat rule, reader and help lines are its row of OptionTable,
// which parseOptions and --help both read. A new option is a field here
// and a row there.
#pragma once

#include <string>
#include <vector>

#include "tool/cli/RangeList.h"
#include "tool/files/Failure.h"
#include "tool/preview/PreviewOptions.h"
#include "tool/results/ReportFormat.h"

namespace tool {

// The most files -j runs at once: each writes one temporary file at a time,
// and PendingFiles watches 64 (so that no signal leaves one behind).
constexpr unsigned maxJobs = 64;
constexpr unsigned maxThreads = 1024;  // --threads

struct Options {
  std::vector<std::string> inputs;  // the mesh files to read, in the order given; at least one
  std::string output;               // -o FILE (one input only); empty: see outDir and inPlace
  std::string outDir;               // --out-dir DIR: each result there under its input's name
  bool inPlace = false;             // --in-place: replace each input
  std::string modulePath;  // --module PATH (the last one given); empty: the module beside the tool
  RangeList selectFaces;   // --select RANGES (1-based faces); empty: no restriction
  std::vector<std::string> selectGroups;  // --select-group NAME, any of them; empty: no restriction
  RangeList layers;                       // --layers LIST; empty: every layer in the foreground
  bool renameAll = false;  // --rename-all: the selected polygons' names are replaced, users' too
  bool timings = false;    // --timings: print how long each step took
  bool parts = false;      // --parts: list the part names on standard output
  std::string report;      // --report FILE ("-": standard output); empty: no report
  ReportFormat reportFormat = ReportFormat::json;  // --report-format json|csv
  unsigned jobs = 1;                               // -j N: files run at once, 1 to maxJobs
  unsigned threads = 0;  // --threads N: threads reading, building and writing a file; 0: all cores
  bool hugePages = false;  // --huge-pages: the host's records in transparent huge pages
  double weld = -1;  // --weld [DIST]: points within DIST merged for the run (0: at one position);
                     // negative: none merged
  bool weldRelative = false;  // --weld DIST%: weld is a percentage of the box's diagonal
  std::string split;    // --split DIR: each part of each input an OBJ file in DIR/<input's name>/
  std::string preview;  // --preview FILE.png (one input only)
  preview::PreviewOptions previewOptions;  // --preview-size WxH, --view NAME, --up AXIS
  bool help = false;                       // --help: print usage and do nothing else
  bool version = false;                    // --version
};

// Parses `argv[1..argc-1]`: the options, or a failure (status 2) whose
// message is one line on a usage error; help and version requests parse
// successfully.
Outcome<Options> parseOptions(int argc, const char* const* argv);

// The text --help prints.
std::string usageText();

}  // namespace tool
