// Options: the autoparts command line, parsed in one place.
//
// Every option the tool takes is declared in Options and parsed by
// parseOptions; the help text lives beside them, so a new option is added
// in one file.
#pragma once

#include <string>
#include <vector>

#include "tool/RangeList.h"
#include "tool/preview/PreviewOptions.h"

namespace tool {

// What the tool returns to the shell.
enum ExitStatus : int {
  exitSuccess = 0,
  exitFailure = 1,        // the run or the output failed (the input was fine)
  exitBadInput = 2,       // bad command line, or an input file that cannot be read or is invalid
  exitModuleFailure = 3,  // the plug-in module will not load
};

struct Options {
  std::string input;       // the mesh file to read
  std::string output;      // -o FILE; empty: nothing written unless inPlace
  bool inPlace = false;    // --in-place: replace the input
  std::string modulePath;  // --module PATH (the last one given); empty: the module beside the tool
  RangeList selectFaces;   // --select RANGES (1-based faces); empty: no restriction
  std::vector<std::string> selectGroups;  // --select-group NAME, any of them; empty: no restriction
  RangeList layers;                       // --layers LIST; empty: every layer in the foreground
  bool timings = false;                   // --timings: print how long each step took
  bool parts = false;                     // --parts: print the table of parts
  std::string preview;                    // --preview FILE.png; empty: no picture is made
  preview::PreviewOptions previewOptions;  // --preview-size WxH, --view NAME
  bool help = false;                       // --help: print usage and do nothing else
  bool version = false;                    // --version
};

// Parses `argv[1..argc-1]`. False with `*error` set to a one-line message
// on a usage error; help and version requests parse successfully.
bool parseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The text --help prints.
std::string usageText();

}  // namespace tool
